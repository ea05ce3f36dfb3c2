#pragma once
// WebDAV (RFC 4918) over the platform's HTTP stack: a folder's listing (PROPFIND, Depth 1), a
// file's bytes and entity tag (GET, HEAD), an exclusive write lock (LOCK, UNLOCK), writing a
// file (PUT, with If-None-Match, If-Match or the lock's If), making a folder (MKCOL), deleting
// (DELETE). Every
// failure is an fp::HostError naming the address and the server's answer; a write that gets no
// answer names the server and what happened in words.
#include "platform/errors.h"
#include "platform/http.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fphost::dav {

using fp::http::Address;

struct Listing {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::map<std::string, std::string> tags; // a file's entity tag, when the answer gave one
};

// Reads a PROPFIND answer (a multistatus body) for the folder at `folder`: the resources
// directly inside it by their decoded names, collections as folders and the rest as files,
// each group in byte-wise order. The folder itself, an href outside it (another server, another
// path), ".", ".." and a name that decodes to one of them or holds a '/', a control character
// or a backslash are left out, and so are the server's leftovers of a cut-off PUT
// (".davfs.tmp..."). Raises fp::HostError when the body is not a multistatus document or nests
// elements more than 68 levels deep (64 below a property), which it finds out at once: reading
// takes time linear in the body's size.
Listing readPropfindAnswer(std::string_view body, const Address& folder);

// The address of `name` inside the folder at `folder` (whose path ends with '/').
Address childAddress(const Address& folder, const std::string& name, bool isFolder);
// The folder's address with a trailing '/'.
Address folderAddress(Address address);

// The folder's listing by PROPFIND, Depth 1; the answer is read inside the network call, off the
// window's thread.
Listing list(const Address& folder);
// As list, but nullopt when nothing is at the address (404).
std::optional<Listing> listIfThere(const Address& folder);
// Whether the folder holds a file of that name, asked of that one resource (PROPFIND, Depth 0)
// instead of the folder's listing: false when the server has nothing of that name or it is a
// folder.
bool holdsFile(const Address& folder, const std::string& name);

struct Resource {
    std::string bytes;
    std::string etag;
};
// Read from the file's own origin only: a redirect is not followed, and one to another server
// is told as such.
Resource get(const Address& file);
// What a request is part of, for the words of a failure without an answer.
enum class Purpose { Read, Save };
// The entity tag the server gives the file now; empty when it gives none. Raises NotThere for
// a 404.
std::string currentEtag(const Address& file, Purpose purpose = Purpose::Read);

// Takes an exclusive write lock on the file (Depth 0, 30 seconds) and gives its token; nullopt
// when the server does not lock (LOCK answered 405 or 501). Raises LockedElsewhere (423). With
// `existing` the file must be there (If-Match: *), else ConditionFailed: a lock on a name that is
// not there would make an empty file of it.
std::optional<std::string> lock(const Address& file, bool existing);
void unlock(const Address& file, const std::string& token);

// When a PUT may replace what is there.
enum class PutWhen { Always, Absent, Unchanged };
// Writes the file; with Unchanged `etag` is the tag it must still have. With `lockToken` the PUT
// carries the lock (and the tag) in its If header. Raises ConditionFailed when the condition does
// not hold.
void put(const Address& file, std::string bytes, PutWhen when, const std::string& etag = {},
         const std::string& lockToken = {});
void makeFolder(const Address& folder);
// Deletes the file, or the folder with all it holds (DELETE).
void remove(const Address& address);

// A PUT's condition did not hold: the file is there (Absent) or was changed (Unchanged).
class ConditionFailed : public fp::HostError {
public:
    using fp::HostError::HostError;
};

// Another author holds a lock on the file.
class LockedElsewhere : public fp::HostError {
public:
    using fp::HostError::HostError;
};

class NotThere : public fp::HostError {
public:
    using fp::HostError::HostError;
};

// The call got no answer: the server could not be reached, closed the connection or took too long.
class NoAnswer : public fp::HostError {
public:
    using fp::HostError::HostError;
};

// The file's name: the last part of its path, decoded.
std::string fileName(const Address& file);

// "W/\"x\"" and "\"x\"" name the same content; the server marks a tag weak for a while.
bool sameEntity(const std::string& left, const std::string& right);
bool isWeak(const std::string& etag);

} // namespace fphost::dav
