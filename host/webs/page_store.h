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
    // Takes the page as it is kept now as the version the next write replaces, so that a write
    // refused for a change made there since can go ahead over that change, and only over it.
    // Raises fp::Error when the page cannot be looked at.
    virtual void takeCurrentAsRead() = 0;
    // The file path or address a browser opens the page at.
    virtual std::string address() const = 0;
};

std::unique_ptr<PageStore> diskPageStore(const std::string& filePath);

// Where a page's bytes live, as the author is told it.
enum class PageKept { OnDisk, OnServer };

// The page was changed where it is kept since its store read or wrote it; the save wrote nothing.
class PageChangedSinceRead : public fp::HostError {
public:
    PageChangedSinceRead(const std::string& message, PageKept kept) : fp::HostError(message), kept_(kept) {}
    PageKept kept() const { return kept_; }

private:
    PageKept kept_;
};

} // namespace fphost
