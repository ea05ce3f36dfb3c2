#include "host/webs/dav_listing.h"

#include "platform/errors.h"

#include <neon/ne_207.h>
#include <neon/ne_string.h>
#include <neon/ne_uri.h>
#include <neon/ne_utils.h>
#include <neon/ne_xml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fphost::dav {

namespace {

constexpr const char* kDavNamespace = "DAV:";
constexpr int kResourceTypeState = NE_207_STATE_TOP + 1;
constexpr int kCollectionState = NE_207_STATE_TOP + 2;
constexpr int kEtagState = NE_207_STATE_TOP + 3;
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

Address asFolder(Address address)
{
    if (address.path.empty() || address.path.back() != '/')
        address.path += '/';
    return address;
}

} // namespace

Listing readListing(std::string_view body, const Address& folder)
{
    if (const auto fault = shapeFault(body))
        throw fp::HostError("the answer is not a WebDAV listing (" + *fault + ")");
    Reading reading;
    reading.folder = &folder;
    reading.folderPath = withoutTrailingSlashes(decodedPath(folder.path.c_str()));
    ne_uri base{};
    ne_uri_parse(asFolder(folder).text().c_str(), &base);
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

} // namespace fphost::dav

extern "C" __attribute__((visibility("default"))) fphost::dav::ReadListing fphost_dav_read_listing()
{
    return fphost::dav::readListing;
}
