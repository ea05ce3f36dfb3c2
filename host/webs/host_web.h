#pragma once
// A web the host opened itself, on disk or on a server. Whoever holds one asks it, never which
// kind it is: its page store, where its files are read, where it is watched, how it is opened again.
#include "host/webs/page_store.h"
#include "host/webs/web_writes.h"
#include "platform/objectmodel.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fphost {

// A file of a web on disk, which has no entity tags to write it under: instead it is written on
// the condition that it still holds what was read, checked right before it is replaced.
class ConditionalWrite {
public:
    virtual ~ConditionalWrite() = default;
    // Replaces the file's bytes whole as fp::WebFile::WriteBytes does, unless the file no longer
    // holds `expected`: false then, and the file is left as it is.
    virtual bool WriteBytesIfHolding(const std::string& expected, const std::string& bytes) = 0;
};

class HostWeb : public fp::Web {
public:
    explicit HostWeb(std::shared_ptr<WebWrites> writes) : writes_(std::move(writes)) {}
    WebWrites& writes() const { return *writes_; }

    // What opens the web again (Recent Webs): a web on disk by its folder, a web on a server by
    // its address as the author typed it.
    virtual std::string location() const = 0;
    // The folder on this machine that holds the web; nullopt for a web on a server. A file-system
    // watcher follows it, and the desktop's programs open its files.
    virtual std::optional<std::filesystem::path> localFolder() const = 0;
    // The page at `relative` ("news/today.htm"), read and saved where the web keeps it. Raises
    // fp::HostError as fileAddress does.
    virtual std::unique_ptr<PageStore> pageStore(const std::string& relative) const = 0;
    // Where the file at `relative` is read: its path on disk, or its address on the server. Raises
    // fp::HostError for a path that is empty, absolute or climbs out of the web (and, on disk,
    // names no regular file).
    virtual std::string fileAddress(const std::string& relative) const = 0;

private:
    std::shared_ptr<WebWrites> writes_;
};

} // namespace fphost
