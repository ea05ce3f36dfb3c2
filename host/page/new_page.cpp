/*
 * Decides whether a new page may be made at a path, which encoding it should use and what text it
 * starts with. A path is first split into checked names, then the folders are walked down from the
 * root one name at a time, and only then is the last name looked up. Failures are raised as
 * fp::HostError with the path in the message. Nothing here writes to the web.
 */
#include "host/page/new_page.h"

#include "host/webs/web_names.h"
#include "platform/errors.h"

#include <memory>
#include <vector>

namespace fphost {

namespace {

constexpr const char* kNotAPathInWeb = " is not a path below the web's root.";
constexpr const char* kNoSuchFolder = "The web has no folder ";
constexpr const char* kNameTaken = "The web already has ";

// The path's names from the root, each one entry's name; raises fp::HostError for a path that
// leaves the web or names nothing.
std::vector<std::string> pathInWeb(const std::string& relativePath)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const auto slash = relativePath.find('/', start);
        // "a/b.htm" gives "a" and "b.htm". An empty path or a trailing slash still yields an empty
        // name for isEntryName to judge, so a returned list has at least one name.
        names.push_back(relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (!isEntryName(names.back()))
            throw fp::HostError("\"" + relativePath + "\"" + kNotAPathInWeb);
        if (slash == std::string::npos)
            return names;
        start = slash + 1;
    }
}

// The subfolder of that name, or nullptr.
std::shared_ptr<fp::WebFolder> subfolder(const fp::WebFolder& folder, const std::string& name)
{
    for (auto& below : folder.Folders()->Items())
        if (below->Name() == name)
            return below;
    return nullptr;
}

// The folder at the names, from the root; raises fp::HostError when the web has none.
std::shared_ptr<fp::WebFolder> folderAt(const fp::Web& web, const std::vector<std::string>& names)
{
    // With no names the root itself is returned, as for a page directly in the root.
    auto folder = web.RootFolder();
    std::string path;
    for (const auto& name : names) {
        // Grows along with the walk, so the message names the first folder that is missing: for
        // "a/b/c" with no "b" in "a" it is "a/b".
        path = joinRelative(path, name);
        folder = subfolder(*folder, name);
        if (!folder)
            throw fp::HostError(kNoSuchFolder + path + ".");
    }
    return folder;
}

} // namespace

void checkNameFree(const fp::Web& web, const std::string& relativePath)
{
    auto names = pathInWeb(relativePath);
    // pathInWeb never returns an empty list, so back() is valid. The names left after the pop are
    // the folders.
    const std::string name = names.back();
    names.pop_back();
    const auto folder = folderAt(web, names);
    // A file and a folder cannot share a name, so both are searched.
    if (folder->Files()->Find(name) || subfolder(*folder, name))
        throw fp::HostError(kNameTaken + relativePath + ".");
}

PageEncoding webEncoding(const fp::Web& web)
{
    const auto files = web.RootFolder()->Files();
    // The order of kHomePages decides: the first one found settles the encoding, and later ones
    // are not read.
    for (const char* name : kHomePages)
        if (const auto home = files->Find(name))
            return decodePage(home->ReadBytes()).encoding;
    return PageEncoding::Utf8;
}

std::string starterPage(PageEncoding encoding)
{
    // Every encoding but Windows1252 is declared as utf-8. The page's own text is plain ASCII, so
    // its bytes are the same in both.
    const char* charset = encoding == PageEncoding::Windows1252 ? "windows-1252" : "utf-8";
    return std::string("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
           charset + "\">\r\n<title>New Page</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";
}

} // namespace fphost
