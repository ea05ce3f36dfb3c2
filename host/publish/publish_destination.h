#pragma once
// Where a web is published: a web on a server (WebDAV) or another folder on disk. Each file is
// known by a tag for its content: the server's entity tag, or the file's size and time.
#include "host/publish/publish_plan.h"
#include "platform/errors.h"

#include <map>
#include <memory>
#include <string>

namespace fphost::publish {

// When a write may replace what is there.
enum class WriteWhen { Absent, Unchanged };

// A write whose condition did not hold: a file is there, or it changed since the plan.
class ChangedThere : public fp::HostError {
public:
    using fp::HostError::HostError;
};

// The destination stopped answering: nothing more can be sent to it.
class DestinationGone : public fp::HostError {
public:
    using fp::HostError::HostError;
};

class Destination {
public:
    virtual ~Destination() = default;
    // The address or folder, as the user gave it.
    virtual std::string name() const = 0;
    // The same destination however it was written: its address without the trailing '/', or
    // its folder's absolute path.
    virtual std::string key() const = 0;
    // Everything at the destination; empty when its root is not there yet.
    virtual DestinationListing list() = 0;
    virtual std::string readDigest(const std::string& path) = 0;
    // Makes the folder at `path` ("" for the root).
    virtual void makeFolder(const std::string& path) = 0;
    // Writes the file; with Unchanged its tag must still be `tag`.
    virtual void write(const std::string& path, std::string bytes, WriteWhen when, const std::string& tag) = 0;
    // The tags of the files directly in the folder at `path`, read after writing.
    virtual std::map<std::string, std::string> tagsIn(const std::string& path) = 0;
    virtual void remove(const std::string& path, bool folder) = 0;
};

// `to` is an http(s) address or a folder (as the user means it, see locationAsMeant). Raises
// fp::HostError for a folder inside the web's own folder `webFolder`, or the web's folder itself.
std::unique_ptr<Destination> destinationAt(const std::string& to, const std::string& webFolder);

} // namespace fphost::publish
