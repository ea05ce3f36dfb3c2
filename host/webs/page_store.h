#pragma once
// Where a page's bytes live: a file of a web on disk, or a resource of a web on a server.
#include "platform/errors.h"

#include <memory>
#include <string>

namespace fphost {

// What an operation on the open page says when there is none.
inline constexpr const char* kNoPageOpen = "No page is open.";

class PageStore {
public:
    virtual ~PageStore() = default;
    // Raises fp::Error when the page cannot be read.
    virtual std::string read() = 0;
    // Replaces the page as a whole, or leaves it as it was and raises fp::Error.
    virtual void write(const std::string& bytes) = 0;
    // The file path or address a browser opens the page at.
    virtual std::string address() const = 0;
};

std::unique_ptr<PageStore> diskPageStore(const std::string& filePath);

// A page of a server web was changed there since it was opened; the save wrote nothing.
class PageChangedOnServer : public fp::HostError {
public:
    using fp::HostError::HostError;
};

} // namespace fphost
