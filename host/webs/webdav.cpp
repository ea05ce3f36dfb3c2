/*
 * Carries out the WebDAV and HTTP calls a server web is built from: listing, reading, locking,
 * writing, making and deleting. Each operation builds a request, sends it through `exchange`, and
 * turns the answer's status into a value or an exception whose type tells the caller what went
 * wrong. Calls that fail before an answer are put into words in `exchange`; statuses are judged by
 * each operation, mostly ending in `refusal`. Listings go through `propfind`, which has the XML
 * read by a module loaded at first use. No lock or tag is remembered here: a caller passes what
 * `lock` and `currentEtag` returned on to `put` and `unlock`.
 */
#include "host/webs/webdav.h"

#include "host/webs/dav_listing.h"
#include "platform/errors.h"
#include "platform/module_loader.h"

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fphost::dav {

namespace {

using fp::http::Request;
using fp::http::Response;

// Asks for two properties only: the resource type, which tells folders from files, and the entity
// tag.
constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getetag/></D:prop></D:propfind>\n";
constexpr int kMultiStatus = 207;

// A path of slashes alone becomes empty, and "/web//" becomes "/web".
std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// ---- Answers -------------------------------------------------------------------------------

std::string hintFor(int status)
{
    switch (status) {
    case 403: return "the server does not allow it";
    case 404: return "it is not there";
    case 405: return "the server does not allow this there";
    case 409: return "the folder it belongs in is not there";
    case 412: return "it was changed on the server";
    case 423: return "it is locked on the server";
    case 507: return "the server has no room left";
    default: return "the server refused it";
    }
}

constexpr const char* kLockBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
    "<D:owner>fphost</D:owner></D:lockinfo>\n";
// Asks that the lock end by itself after 30 seconds, so one that could not be released does not
// shut other authors out for long. The server may grant another time.
constexpr const char* kLockTimeout = "Second-30";
constexpr const char* kNothingChanged = "; nothing was changed there.";
constexpr const char* kSaveGivenUp = "; the save was given up.";

fp::HostError refusal(const std::string& what, const Response& response)
{
    return fp::HostError(what + ": " + hintFor(response.status) + " (the server answered " +
                         fp::http::statusText(response) + ").");
}

std::string serverName(const Address& address)
{
    const std::string origin = address.origin();
    return origin.substr(origin.find("://") + 3);
}

// A save that got no answer, in words: no harm is done on the server when it could not be reached
// or cut the connection before answering (it writes a PUT's body whole or not at all).
std::optional<std::string> savingFailure(const Address& address, const fp::http::CallFailed& failure)
{
    const std::string server = "The server " + serverName(address);
    const std::string saving = " while saving " + fileName(address);
    switch (failure.failure()) {
    case fp::http::Failure::NoConnection: return server + " could not be connected to" + saving + kNothingChanged;
    case fp::http::Failure::ConnectionClosed: return server + " closed the connection" + saving + kNothingChanged;
    // Does not say that nothing was changed: the request may have reached the server and been
    // carried out without its answer arriving.
    case fp::http::Failure::NoAnswerInTime: return server + " did not answer in time" + saving + kSaveGivenUp;
    // Gives no words of its own; `exchange` then falls back to the caller's `what` and the
    // failure's own text.
    case fp::http::Failure::Other: break;
    }
    return std::nullopt;
}

// Returns whatever status the server answered, refusals included, so every caller has to check it.
// Only a call without a usable answer raises here: NoAnswer for a failed call, a plain HostError
// for other fetch errors. `purpose` selects the wording for a save, and `read` is handed on to see
// the answer within the call.
Response exchange(const Address& address, Request request, const std::string& what, Purpose purpose = Purpose::Read,
                  fp::http::AnswerReader read = {})
{
    try {
        return fp::http::sendAndRead(address, request, std::move(read));
    } catch (const fp::http::CallFailed& e) {
        if (purpose == Purpose::Save)
            if (auto words = savingFailure(address, e))
                throw NoAnswer(*words);
        throw NoAnswer(what + ": " + e.what());
    } catch (const fp::FetchError& e) {
        throw fp::HostError(what + ": " + e.what());
    }
}

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

bool succeeded(const Response& response)
{
    return response.status >= 200 && response.status <= 299;
}

// Drops the two characters of the weak mark and keeps the quotes: W/"5" gives "5" in its quotes.
std::string opaquePart(const std::string& etag)
{
    return isWeak(etag) ? etag.substr(2) : etag;
}

} // namespace

Listing readPropfindAnswer(std::string_view body, const Address& folder)
{
    // The module's entry returns the reading function, which is kept for later calls. Initialising
    // a static is thread-safe in C++, which matters as this runs on network threads; if loading
    // throws, the next call tries again. The cast must match the signature the module exports.
    static const auto read = reinterpret_cast<GetReadListing>(
        fp::moduleEntry(fp::platformLibraryFolder() + kDavListingModule, kGetReadListing))();
    return read(body, folder);
}

Address folderAddress(Address address)
{
    // Adds the slash only where it is missing, so applying this twice changes nothing.
    if (address.path.empty() || address.path.back() != '/')
        address.path += '/';
    return address;
}

Address childAddress(const Address& folder, const std::string& name, bool isFolder)
{
    Address child = folderAddress(folder);
    // The name is given as shown to the author and escaped here, so "my logo.gif" becomes
    // "my%20logo.gif"; a name escaped beforehand would be escaped twice.
    child.path += fp::http::escapePath(name);
    if (isFolder)
        child.path += '/';
    return child;
}

namespace {

// A multistatus answer read on the network call's thread: its listing, or why it is none.
struct ListingReading {
    // Both stay empty when the answer was not a multistatus and so was not read.
    std::optional<Listing> listing;
    std::string fault;
};

} // namespace

// A PROPFIND of `address` to `depth` read as the listing of `folder`. `absent` tells whether an
// answer means that nothing is there; any other answer than a multistatus fails.
template <typename Absent>
std::optional<Listing> propfind(const Address& address, const char* depth, const Address& folder,
                                const std::string& what, Absent absent)
{
    Request request;
    request.method = "PROPFIND";
    request.headers = {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.body = kPropfindBody;
    // The answer is read inside the network call: a large one keeps the window painting.
    auto reading = std::make_shared<ListingReading>();
    // The reader holds its own copy of `folder` and a share of `reading`, so both live as long as
    // it does and nothing in it refers to this function's locals.
    const Response response = exchange(address, std::move(request), what, Purpose::Read, [reading, folder](const Response& answer) {
        if (answer.status != kMultiStatus)
            return;
        // A fault is kept as text here and raised further down, on the caller's side, where `what`
        // is put before it.
        try {
            reading->listing = readPropfindAnswer(answer.body, folder);
        } catch (const fp::HostError& e) {
            reading->fault = e.what();
        }
    });
    // Asked before the general check, so that a status such as 404 can mean "nothing there" to one
    // caller and a failure to another.
    if (absent(response.status))
        return std::nullopt;
    if (response.status != kMultiStatus) {
        // A success other than 207 comes from a server that answers but does not list, so it gets
        // its own words instead of "refused".
        if (succeeded(response))
            throw fp::HostError(what + ": it does not answer as a WebDAV folder (the server answered " +
                                fp::http::statusText(response) + ").");
        throw refusal(what, response);
    }
    if (!reading->listing)
        throw fp::HostError(what + ": " + reading->fault + ".");
    return std::move(reading->listing);
}

Listing list(const Address& folder)
{
    const Address address = folderAddress(folder);
    // The result can be dereferenced because `absent` is false for every status: `propfind` then
    // returns a listing or raises.
    return *propfind(address, "1", address, "The folder " + address.text() + " cannot be read",
                     [](int) { return false; });
}

std::optional<Listing> listIfThere(const Address& folder)
{
    const Address address = folderAddress(folder);
    // Only 404 gives nullopt. A folder that may not be read still raises, so it is not taken for a
    // missing one.
    return propfind(address, "1", address, "The folder " + address.text() + " cannot be read",
                    [](int status) { return status == 404; });
}

bool holdsFile(const Address& folder, const std::string& name)
{
    const Address file = childAddress(folder, name, false);
    // Nothing of that name, or a folder, which the server sends to its address with a '/'.
    const auto nothingThere = [](int status) { return status == 404 || (status >= 300 && status <= 399); };
    // Depth 0 asks about the file alone, whatever the size of its folder. The answer is read as a
    // listing of the parent, in which the file appears as a child.
    const auto listing = propfind(file, "0", folderAddress(folder), "The file " + file.text() + " cannot be read",
                                  nothingThere);
    // The name must come back byte for byte among the files; an answer about a folder or another
    // spelling does not count.
    return listing && std::find(listing->files.begin(), listing->files.end(), name) != listing->files.end();
}

std::string fileName(const Address& file)
{
    // "/news/my%20page.htm?x=1" gives "my page.htm": the query goes first, then slashes at the
    // end, then all up to the last slash. Where no name is left or it cannot be decoded, the whole
    // address stands in for it.
    const std::string path = withoutTrailingSlashes(file.path.substr(0, file.path.find('?')));
    const std::string escaped = path.substr(path.rfind('/') + 1);
    // A name that decodes to a NUL would be cut short.
    const auto decoded = escaped.find("%00") == std::string::npos ? fp::http::decodePath(escaped) : std::nullopt;
    const std::string name = decoded.value_or(std::string());
    return name.empty() ? file.text() : name;
}

Resource get(const Address& file)
{
    const std::string what = "The file " + file.text() + " cannot be read";
    Response response = exchange(file, {}, what);
    // A redirect is not followed here; its target is worked out only for the message. One that
    // leads to another origin is named in full, while one within the same origin goes on to the
    // ordinary refusal below, as 3xx is no success.
    if (isRedirect(response.status) && !response.location.empty()) {
        Address target;
        try {
            target = fp::http::resolveAddress(file, response.location);
        } catch (const fp::FetchError&) {
            throw refusal(what, response);
        }
        if (target.origin() != file.origin())
            throw fp::HostError(what + ": the server sends it on to " + target.text() + ", which is not on " +
                                file.origin() + ", the web's server (the server answered " +
                                fp::http::statusText(response) + ").");
    }
    if (!succeeded(response))
        throw refusal(what, response);
    return {std::move(response.body), response.etag};
}

std::string currentEtag(const Address& file, Purpose purpose)
{
    const std::string what = "The file " + file.text() + " cannot be read";
    Request request;
    request.method = "HEAD";
    const Response response = exchange(file, std::move(request), what, purpose);
    // Has its own type so that a caller can tell a page that is gone from one that cannot be read.
    if (response.status == 404)
        throw NotThere(what + ": " + hintFor(response.status) + ".");
    if (!succeeded(response))
        throw refusal(what, response);
    // Empty when the server sends no tag; `sameEntity` then finds no match.
    return response.etag;
}

std::optional<std::string> lock(const Address& file, bool existing)
{
    const std::string what = "The file " + file.text() + " cannot be locked for writing";
    Request request;
    request.method = "LOCK";
    request.headers = {{"Depth", "0"}, {"Timeout", kLockTimeout}, {"Content-Type", "application/xml; charset=utf-8"}};
    // By the WebDAV standard, a LOCK on an address with nothing there creates an empty file. The
    // condition keeps a page deleted meanwhile from coming back that way; the server answers 412
    // instead.
    if (existing)
        request.headers.emplace_back("If-Match", "*");
    request.body = kLockBody;
    const Response response = exchange(file, std::move(request), what, Purpose::Save);
    // The server does not know LOCK or does not allow it there: nullopt tells the caller to save
    // without a lock, unlike the failures below.
    if (response.status == 405 || response.status == 501)
        return std::nullopt;
    if (response.status == 412 && existing)
        throw ConditionFailed(what + ": it is no longer there (the server answered " + fp::http::statusText(response) +
                              ").");
    // The text is that of any refusal; only the type differs, so that a caller can recognise
    // another holder's lock.
    if (response.status == 423)
        throw LockedElsewhere(refusal(what, response).what());
    if (!succeeded(response))
        throw refusal(what, response);
    // Without a token the lock could be neither used by `put` nor released by `unlock`, so this is
    // a failure although the server reported success.
    if (response.lockToken.empty())
        throw fp::HostError(what + ": the server gave no lock token (it answered " + fp::http::statusText(response) +
                            ").");
    return response.lockToken;
}

void unlock(const Address& file, const std::string& token)
{
    const std::string what = "The lock on " + file.text() + " cannot be released";
    Request request;
    request.method = "UNLOCK";
    // The token goes out as it was received, with the angle brackets the Lock-Token header
    // carries; `put` relies on them too.
    request.headers = {{"Lock-Token", token}};
    const Response response = exchange(file, std::move(request), what, Purpose::Save);
    if (!succeeded(response))
        throw refusal(what, response);
}

void put(const Address& file, std::string bytes, PutWhen when, const std::string& etag, const std::string& lockToken)
{
    const std::string what = "The file " + file.text() + " cannot be written";
    Request request;
    request.method = "PUT";
    request.body = std::move(bytes);
    // Matches any existing version, so the server writes only where there is no file yet, with no
    // gap between check and write.
    if (when == PutWhen::Absent)
        request.headers.emplace_back("If-None-Match", "*");
    // With a lock, token and tag go into one If list, as in (<token> ["5"]), and both must hold.
    // Without a lock the tag goes alone into If-Match, and PutWhen::Always sends no condition at
    // all.
    if (!lockToken.empty())
        request.headers.emplace_back("If", "(" + lockToken + (when == PutWhen::Unchanged ? " [" + etag + "]" : "") + ")");
    else if (when == PutWhen::Unchanged)
        request.headers.emplace_back("If-Match", etag);
    const Response response = exchange(file, std::move(request), what, Purpose::Save);
    // A 412 means that the asked condition failed. For PutWhen::Always no state of the file was
    // asked for, so it ends in the general refusal.
    if (response.status == 412 && when != PutWhen::Always) {
        const std::string why = when == PutWhen::Absent ? "a file of that name is already there"
                                                        : "it was changed on the server since it was read";
        throw ConditionFailed(what + ": " + why + " (the server answered " + fp::http::statusText(response) + ").");
    }
    if (!succeeded(response))
        throw refusal(what, response);
}

void makeFolder(const Address& folder)
{
    const Address address = folderAddress(folder);
    const std::string what = "The folder " + address.text() + " cannot be created";
    Request request;
    request.method = "MKCOL";
    const Response response = exchange(address, std::move(request), what);
    // MKCOL is answered with 405 where something already exists, so the general hint for that
    // status would mislead here.
    if (response.status == 405)
        throw fp::HostError(what + ": something of that name is already there (the server answered " +
                            fp::http::statusText(response) + ").");
    if (!succeeded(response))
        throw refusal(what, response);
}

void remove(const Address& address)
{
    // The slash at the end decides only the wording; the address is sent as given. Deleting a
    // folder takes all it contains with it.
    const std::string what = "The " + std::string(address.path.ends_with('/') ? "folder " : "file ") + address.text() +
                             " cannot be deleted";
    Request request;
    request.method = "DELETE";
    const Response response = exchange(address, std::move(request), what, Purpose::Save);
    if (!succeeded(response))
        throw refusal(what, response);
}

bool isWeak(const std::string& etag)
{
    return etag.rfind("W/", 0) == 0;
}

// Compares without the weak marks, so W/"5" and "5" name the same entity. An empty `left` matches
// nothing, not even another empty tag: a server that sends no tags never confirms a version.
bool sameEntity(const std::string& left, const std::string& right)
{
    return !left.empty() && opaquePart(left) == opaquePart(right);
}

} // namespace fphost::dav
