#include "host/webs/webdav.h"

#include "platform/errors.h"

#include <neon/ne_207.h>
#include <neon/ne_string.h>
#include <neon/ne_uri.h>
#include <neon/ne_utils.h>
#include <neon/ne_xml.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fphost::dav {

namespace {

using fp::http::Request;
using fp::http::Response;

constexpr const char* kDavNamespace = "DAV:";
constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getetag/></D:prop></D:propfind>\n";
constexpr int kResourceTypeState = NE_207_STATE_TOP + 1;
constexpr int kCollectionState = NE_207_STATE_TOP + 2;
constexpr int kEtagState = NE_207_STATE_TOP + 3;
constexpr int kMultiStatus = 207;
// A multistatus holds each property four levels down (multistatus, response, propstat, prop);
// a property's value may nest this much below it. Deeper nesting is no listing, and reading it
// costs the XML reader time that grows with the square of the depth.
constexpr int kPropDepth = 4;
constexpr int kMaxDepthBelowProp = 64;
constexpr int kMaxAnswerDepth = kPropDepth + kMaxDepthBelowProp;
// An answer is fed to the XML reader this much at a time, so that a refused one is not read on.
constexpr std::size_t kFeedBlock = 64 * 1024;
// What Apache leaves of a PUT that was cut off: no file of the web.
constexpr std::string_view kServerTempPrefix = ".davfs.tmp";

// ---- Reading a multistatus answer --------------------------------------------------------

struct Member {
    bool inside = false;
    std::string name;
    bool collection = false;
    std::string etag;
};

struct Reading {
    ne_xml_parser* xml = nullptr;
    ne_207_parser* multistatus = nullptr;
    const Address* folder = nullptr;
    std::string folderPath; // decoded, without a trailing '/'
    bool sawMultistatus = false;
    std::vector<std::unique_ptr<Member>> members;
};

// Empty for a path that does not decode, or that decodes to a NUL (which would cut the name short).
std::string decodedPath(const char* escaped)
{
    if (!escaped || std::strstr(escaped, "%00"))
        return {};
    char* plain = ne_path_unescape(escaped);
    if (!plain)
        return {};
    std::string path(plain);
    std::free(plain);
    return path;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool sameServer(const ne_uri& uri, const Address& folder)
{
    if (!uri.scheme || !uri.host)
        return false;
    const unsigned port = uri.port ? uri.port : ne_uri_defaultport(uri.scheme);
    return ne_strcasecmp(uri.scheme, folder.scheme.c_str()) == 0 &&
           ne_strcasecmp(uri.host, folder.host.c_str()) == 0 && port == folder.port;
}

// A name a listing can show as it is: no control character (a line break or an escape would
// pass into a message or a reply as such), no backslash (a path separator elsewhere), and not
// a leftover of the server's own.
bool isShownName(std::string_view name)
{
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '\\';
    });
    return plain && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           !name.starts_with(kServerTempPrefix);
}

// The member's name when the href names something directly inside the folder.
std::string memberName(const Reading& reading, const ne_uri& uri)
{
    if (!sameServer(uri, *reading.folder))
        return {};
    const std::string path = withoutTrailingSlashes(decodedPath(uri.path));
    const std::string prefix = reading.folderPath + "/";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string name = path.substr(prefix.size());
    return isShownName(name) ? name : std::string();
}

void* startMember(void* data, const ne_uri* uri)
{
    auto* reading = static_cast<Reading*>(data);
    auto member = std::make_unique<Member>();
    member->name = memberName(*reading, *uri);
    member->inside = !member->name.empty();
    reading->members.push_back(std::move(member));
    return reading->members.back().get();
}

int startElement(void* data, int parent, const char* nspace, const char* name, const char**)
{
    auto* reading = static_cast<Reading*>(data);
    const bool dav = nspace && std::strcmp(nspace, kDavNamespace) == 0;
    if (parent == NE_207_STATE_PROP && dav && std::strcmp(name, "resourcetype") == 0)
        return kResourceTypeState;
    if (parent == kResourceTypeState && dav && std::strcmp(name, "collection") == 0) {
        if (auto* member = static_cast<Member*>(ne_207_get_current_response(reading->multistatus)))
            member->collection = true;
        return kCollectionState;
    }
    if (parent == NE_207_STATE_PROP && dav && std::strcmp(name, "getetag") == 0)
        return kEtagState;
    return NE_XML_DECLINE;
}

int etagText(void* data, int state, const char* cdata, size_t length)
{
    auto* reading = static_cast<Reading*>(data);
    if (state == kEtagState)
        if (auto* member = static_cast<Member*>(ne_207_get_current_response(reading->multistatus)))
            member->etag.append(cdata, length);
    return 0;
}

// Sees the document element: a body whose root is not DAV:multistatus is no listing.
int startRoot(void* data, int parent, const char* nspace, const char* name, const char**)
{
    auto* reading = static_cast<Reading*>(data);
    if (parent == NE_XML_STATEROOT && nspace && std::strcmp(nspace, kDavNamespace) == 0 &&
        std::strcmp(name, "multistatus") == 0)
        reading->sawMultistatus = true;
    return NE_XML_DECLINE;
}

// Gives the body to the reader a block at a time, up to its first fault, and then ends it.
void feed(ne_xml_parser* xml, std::string_view body)
{
    for (std::size_t at = 0; at < body.size(); at += kFeedBlock)
        if (ne_xml_parse(xml, body.data() + at, std::min(kFeedBlock, body.size() - at)) != 0)
            return;
    ne_xml_parse(xml, nullptr, 0);
}

// A first pass of its own checks what the multistatus reader must not be given: nesting deeper
// than kMaxAnswerDepth, and a malformed status line (neon's multistatus reader frees one twice
// when it follows a valid one in the same response; it refuses a malformed one anyway, so
// refusing it first changes no result).
constexpr int kElementState = 1;
constexpr int kStatusState = 2;

struct StatusCheck {
    std::string text;
    int depth = 0;
    bool malformed = false;
    bool tooDeep = false;
};

int startChecked(void* data, int, const char* nspace, const char* name, const char**)
{
    auto* check = static_cast<StatusCheck*>(data);
    if (++check->depth > kMaxAnswerDepth) {
        check->tooDeep = true;
        return NE_XML_ABORT;
    }
    if (!nspace || std::strcmp(nspace, kDavNamespace) != 0 || std::strcmp(name, "status") != 0)
        return kElementState;
    check->text.clear();
    return kStatusState;
}

int statusText(void* data, int state, const char* cdata, size_t length)
{
    if (state == kStatusState)
        static_cast<StatusCheck*>(data)->text.append(cdata, length);
    return 0;
}

int endChecked(void* data, int state, const char*, const char*)
{
    auto* check = static_cast<StatusCheck*>(data);
    --check->depth;
    if (state != kStatusState)
        return 0;
    ne_status status{};
    if (ne_parse_statusline(check->text.c_str(), &status) != 0) {
        check->malformed = true;
        return NE_XML_ABORT;
    }
    ne_free(status.reason_phrase);
    return 0;
}

// Why the body cannot be read as a listing, or nothing when it may be.
std::optional<std::string> shapeFault(std::string_view body)
{
    StatusCheck check;
    std::unique_ptr<ne_xml_parser, decltype(&ne_xml_destroy)> xml(ne_xml_create(), ne_xml_destroy);
    ne_xml_push_handler(xml.get(), startChecked, statusText, endChecked, &check);
    feed(xml.get(), body);
    if (check.tooDeep)
        return "it nests elements more than " + std::to_string(kMaxAnswerDepth) + " levels deep";
    if (check.malformed)
        return "it holds a malformed status line";
    return std::nullopt;
}

// In byte-wise order, each name once.
void sortUnique(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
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
    case fp::http::Failure::NoAnswerInTime: return server + " did not answer in time" + saving + kSaveGivenUp;
    case fp::http::Failure::Other: break;
    }
    return std::nullopt;
}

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

std::string opaquePart(const std::string& etag)
{
    return isWeak(etag) ? etag.substr(2) : etag;
}

} // namespace

Listing readPropfindAnswer(std::string_view body, const Address& folder)
{
    if (const auto fault = shapeFault(body))
        throw fp::HostError("the answer is not a WebDAV listing (" + *fault + ")");
    Reading reading;
    reading.folder = &folder;
    reading.folderPath = withoutTrailingSlashes(decodedPath(folder.path.c_str()));
    ne_uri base{};
    ne_uri_parse(folderAddress(folder).text().c_str(), &base);
    std::unique_ptr<ne_xml_parser, decltype(&ne_xml_destroy)> xml(ne_xml_create(), ne_xml_destroy);
    reading.xml = xml.get();
    ne_xml_push_handler(xml.get(), startRoot, nullptr, nullptr, &reading);
    std::unique_ptr<ne_207_parser, decltype(&ne_207_destroy)> multistatus(ne_207_create(xml.get(), &base, &reading),
                                                                         ne_207_destroy);
    reading.multistatus = multistatus.get();
    ne_207_set_response_handlers(multistatus.get(), startMember, nullptr);
    ne_xml_push_handler(xml.get(), startElement, etagText, nullptr, &reading);
    feed(xml.get(), body);
    ne_uri_free(&base);
    if (ne_xml_failed(xml.get()) || !reading.sawMultistatus)
        throw fp::HostError(std::string("the answer is not a WebDAV listing") +
                            (ne_xml_failed(xml.get()) ? std::string(" (") + ne_xml_get_error(xml.get()) + ")" : ""));
    Listing listing;
    for (const auto& member : reading.members) {
        if (!member->inside)
            continue;
        if (!member->collection && !member->etag.empty())
            listing.tags[member->name] = member->etag;
        (member->collection ? listing.folders : listing.files).push_back(std::move(member->name));
    }
    sortUnique(listing.folders);
    sortUnique(listing.files);
    return listing;
}

Address folderAddress(Address address)
{
    if (address.path.empty() || address.path.back() != '/')
        address.path += '/';
    return address;
}

Address childAddress(const Address& folder, const std::string& name, bool isFolder)
{
    Address child = folderAddress(folder);
    char* escaped = ne_path_escape(name.c_str());
    child.path += escaped;
    std::free(escaped);
    if (isFolder)
        child.path += '/';
    return child;
}

namespace {

// A multistatus answer read on the network call's thread: its listing, or why it is none.
struct ListingReading {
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
    const Response response = exchange(address, std::move(request), what, Purpose::Read, [reading, folder](const Response& answer) {
        if (answer.status != kMultiStatus)
            return;
        try {
            reading->listing = readPropfindAnswer(answer.body, folder);
        } catch (const fp::HostError& e) {
            reading->fault = e.what();
        }
    });
    if (absent(response.status))
        return std::nullopt;
    if (response.status != kMultiStatus) {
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
    return *propfind(address, "1", address, "The folder " + address.text() + " cannot be read",
                     [](int) { return false; });
}

std::optional<Listing> listIfThere(const Address& folder)
{
    const Address address = folderAddress(folder);
    return propfind(address, "1", address, "The folder " + address.text() + " cannot be read",
                    [](int status) { return status == 404; });
}

bool holdsFile(const Address& folder, const std::string& name)
{
    const Address file = childAddress(folder, name, false);
    // Nothing of that name, or a folder, which the server sends to its address with a '/'.
    const auto nothingThere = [](int status) { return status == 404 || (status >= 300 && status <= 399); };
    const auto listing = propfind(file, "0", folderAddress(folder), "The file " + file.text() + " cannot be read",
                                  nothingThere);
    return listing && std::find(listing->files.begin(), listing->files.end(), name) != listing->files.end();
}

std::string fileName(const Address& file)
{
    const std::string path = withoutTrailingSlashes(file.path.substr(0, file.path.find('?')));
    const std::string name = decodedPath(path.substr(path.rfind('/') + 1).c_str());
    return name.empty() ? file.text() : name;
}

Resource get(const Address& file)
{
    const std::string what = "The file " + file.text() + " cannot be read";
    Response response = exchange(file, {}, what);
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
    if (response.status == 404)
        throw NotThere(what + ": " + hintFor(response.status) + ".");
    if (!succeeded(response))
        throw refusal(what, response);
    return response.etag;
}

std::optional<std::string> lock(const Address& file, bool existing)
{
    const std::string what = "The file " + file.text() + " cannot be locked for writing";
    Request request;
    request.method = "LOCK";
    request.headers = {{"Depth", "0"}, {"Timeout", kLockTimeout}, {"Content-Type", "application/xml; charset=utf-8"}};
    if (existing)
        request.headers.emplace_back("If-Match", "*");
    request.body = kLockBody;
    const Response response = exchange(file, std::move(request), what, Purpose::Save);
    if (response.status == 405 || response.status == 501)
        return std::nullopt;
    if (response.status == 412 && existing)
        throw ConditionFailed(what + ": it is no longer there (the server answered " + fp::http::statusText(response) +
                              ").");
    if (response.status == 423)
        throw LockedElsewhere(refusal(what, response).what());
    if (!succeeded(response))
        throw refusal(what, response);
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
    if (when == PutWhen::Absent)
        request.headers.emplace_back("If-None-Match", "*");
    if (!lockToken.empty())
        request.headers.emplace_back("If", "(" + lockToken + (when == PutWhen::Unchanged ? " [" + etag + "]" : "") + ")");
    else if (when == PutWhen::Unchanged)
        request.headers.emplace_back("If-Match", etag);
    const Response response = exchange(file, std::move(request), what, Purpose::Save);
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
    if (response.status == 405)
        throw fp::HostError(what + ": something of that name is already there (the server answered " +
                            fp::http::statusText(response) + ").");
    if (!succeeded(response))
        throw refusal(what, response);
}

void remove(const Address& address)
{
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

bool sameEntity(const std::string& left, const std::string& right)
{
    return !left.empty() && opaquePart(left) == opaquePart(right);
}

} // namespace fphost::dav
