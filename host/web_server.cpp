/*
 * Shows a web on an HTTP server as a read-only tree of folders and files, built from the index
 * pages the server gives for its folders. Opening a web lists its root once; from there each
 * folder object holds just its address and name, and its collections fetch and parse the index
 * again on each listing or lookup. Nothing is cached, so results follow the server, at the cost of
 * one request per call. Adding a folder or file raises an error.
 */
#include "host/web_server.h"

#include "platform/errors.h"
#include "platform/services.h"

#include <algorithm>
#include <cctype>

namespace fphost {

namespace {

// The casts to unsigned char matter: tolower is undefined for a negative char, which a byte above
// 0x7F can be.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecode(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text. In "my%20page.htm" they give 2 * 16 + 0 = 32, a
        // space; a malformed escape, as in "50%", is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

std::string htmlUnescapeAmp(std::string_view text)
{
    constexpr std::string_view kEscapedAmp = "&amp;";
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        plain.push_back(text[i]);
        // The '&' is already copied, so just the "amp;" behind it is skipped: "Q&amp;A" becomes
        // "Q&A". One level is undone, so "&amp;amp;" becomes "&amp;".
        if (text.substr(i, kEscapedAmp.size()) == kEscapedAmp)
            i += kEscapedAmp.size() - 1;
    }
    return plain;
}

// Every href value of the page, in order.
std::vector<std::string> hrefs(std::string_view html)
{
    std::vector<std::string> values;
    // Written as a sum because html.size() - 5 would wrap around for a page shorter than five
    // characters.
    for (std::size_t i = 0; i + 5 < html.size(); ++i) {
        if (!startsWithNoCase(html.substr(i), "href"))
            continue;
        std::size_t at = i + 4;
        while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at])))
            ++at;
        if (at >= html.size() || html[at] != '=')
            continue;
        ++at;
        while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at])))
            ++at;
        if (at >= html.size())
            break;
        std::size_t end;
        if (html[at] == '"' || html[at] == '\'') {
            const char quote = html[at++];
            end = html.find(quote, at);
        } else {
            end = html.find_first_of(" \t\r\n>", at);
        }
        // A value that is never closed runs to the end of the page, which also ends the scan.
        if (end == std::string_view::npos)
            end = html.size();
        values.emplace_back(html.substr(at, end - at));
        // Scanning resumes behind the value, so an "href=" inside it is not read as another link.
        i = end;
    }
    return values;
}

void addUnique(std::vector<std::string>& names, std::string name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

constexpr const char* kReadOnlyWeb = "Files cannot be added to a web on a server.";

std::string trimTrailingSlashes(std::string address)
{
    while (address.size() > 1 && address.back() == '/')
        address.pop_back();
    return address;
}

// Fetches and parses one folder's index. A failed fetch is raised again as a HostError that names
// the folder.
IndexListing readIndex(const std::string& folderUrl)
{
    try {
        return parseDirectoryIndex(fp::urlFetcher().get(folderUrl + "/"));
    } catch (const fp::FetchError& e) {
        throw fp::HostError("The folder " + folderUrl + " cannot be read: " + e.what());
    }
}

class ServerFile : public fp::WebFile {
public:
    ServerFile(std::string url, std::string name) : url_(std::move(url)), name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    std::string Url() const override { return url_; }

private:
    std::string url_;
    std::string name_;
};

class ServerFolder : public fp::WebFolder, public std::enable_shared_from_this<ServerFolder> {
public:
    ServerFolder(std::string url, std::string name) : url_(std::move(url)), name_(std::move(name)) {}
    std::string Url() const override { return url_; }
    std::string Name() const override { return name_; }
    std::shared_ptr<fp::WebFolders> Folders() const override;
    std::shared_ptr<fp::WebFiles> Files() const override;

private:
    std::string url_;
    std::string name_;
};

class ServerFolders : public fp::WebFolders {
public:
    explicit ServerFolders(std::string url) : url_(std::move(url)) {}
    std::vector<std::shared_ptr<fp::WebFolder>> Items() const override
    {
        std::vector<std::shared_ptr<fp::WebFolder>> items;
        // The loop's range is a member of the returned temporary, which keeps the whole listing
        // alive until the loop ends.
        for (auto& name : readIndex(url_).folders)
            items.push_back(std::make_shared<ServerFolder>(url_ + "/" + name, name));
        return items;
    }
    // Raises an error for a missing name, where ServerFiles::Find returns null. The match is
    // exact, including case.
    std::shared_ptr<fp::WebFolder> Item(const std::string& name) const override
    {
        const auto names = readIndex(url_).folders;
        if (std::find(names.begin(), names.end(), name) == names.end())
            throw fp::HostError("The folder \"" + name + "\" is not in " + url_ + ".");
        return std::make_shared<ServerFolder>(url_ + "/" + name, name);
    }
    std::shared_ptr<fp::WebFolder> Add(const std::string&) override { throw fp::HostError(kReadOnlyWeb); }

private:
    std::string url_;
};

class ServerFiles : public fp::WebFiles {
public:
    explicit ServerFiles(std::string url) : url_(std::move(url)) {}
    std::vector<std::shared_ptr<fp::WebFile>> Items() const override
    {
        std::vector<std::shared_ptr<fp::WebFile>> items;
        for (auto& name : readIndex(url_).files)
            items.push_back(std::make_shared<ServerFile>(url_ + "/" + name, name));
        return items;
    }
    std::shared_ptr<fp::WebFile> Find(const std::string& name) const override
    {
        const auto names = readIndex(url_).files;
        if (std::find(names.begin(), names.end(), name) == names.end())
            return nullptr;
        return std::make_shared<ServerFile>(url_ + "/" + name, name);
    }
    std::shared_ptr<fp::WebFile> Add(const std::string&, bool) override { throw fp::HostError(kReadOnlyWeb); }

private:
    std::string url_;
};

// Defined down here because ServerFolders must be complete. No request is made until the
// collection is asked for its items.
std::shared_ptr<fp::WebFolders> ServerFolder::Folders() const
{
    return std::make_shared<ServerFolders>(url_);
}

std::shared_ptr<fp::WebFiles> ServerFolder::Files() const
{
    return std::make_shared<ServerFiles>(url_);
}

class ServerWeb : public fp::Web {
public:
    explicit ServerWeb(std::string url) : url_(std::move(url)) {}
    std::string Url() const override { return url_; }
    std::shared_ptr<fp::WebFolder> RootFolder() const override
    {
        const auto slash = url_.rfind('/');
        return std::make_shared<ServerFolder>(url_, url_.substr(slash + 1));
    }

private:
    std::string url_;
};

} // namespace

IndexListing parseDirectoryIndex(std::string_view html)
{
    IndexListing listing;
    for (auto& href : hrefs(html)) {
        std::string target = htmlUnescapeAmp(href);
        // Drops sort links ("?C=N"), anchors, addresses with a scheme, absolute paths, and
        // anything starting with a dot, which covers "../" as well as hidden files.
        if (target.empty() || target.find_first_of("?#:") != std::string::npos || target.front() == '/' ||
            target.front() == '.')
            continue;
        // The trailing slash is the one sign of a folder: "images/" is the folder "images", while
        // "images" would be a file.
        const bool folder = target.back() == '/';
        if (folder)
            target.pop_back();
        if (target.empty() || target.find('/') != std::string::npos)
            continue;
        std::string name = percentDecode(target);
        // Checked again after decoding, since "a%2Fb" has no slash before it and would otherwise
        // give a name that reaches into another folder.
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        addUnique(folder ? listing.folders : listing.files, std::move(name));
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

bool isServerAddress(const std::string& address)
{
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

std::shared_ptr<fp::Web> openServerWeb(const std::string& address)
{
    if (!isServerAddress(address))
        throw fp::HostError("A web on a server is opened by its http or https address, not \"" + address + "\".");
    const std::string url = trimTrailingSlashes(address);
    // The listing is thrown away; reading it makes an unreachable web fail here and not at the
    // first walk.
    readIndex(url);
    return std::make_shared<ServerWeb>(url);
}

} // namespace fphost
