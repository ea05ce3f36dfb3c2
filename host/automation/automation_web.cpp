// The active web: opening, making and closing it, and its files.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/find_in_web.h"
#include "host/window/main_window.h"
#include "platform/errors.h"

namespace fphost {

namespace {

using nlohmann::json;

// Raises fp::HostError when the walk's bound cut the listing: a part passed off as the whole web
// would tell its files wrongly.
void listFolder(const fp::WebFolder& folder, const std::string& relative, json& out)
{
    const fp::FolderContents contents = folder.Contents();
    // Tested at each level before any entry of that folder is added; the exception ends the whole
    // walk, so the rows gathered so far never reach the client.
    if (contents.cut)
        throw fp::HostError(fp::kWebTooLarge);
    // A folder's row comes before its contents, and subfolders come before files: "images",
    // "images/a.gif", "index.htm". The root is passed as an empty path, which keeps a leading
    // slash off the top-level names.
    for (auto& sub : contents.folders) {
        const std::string path = relative.empty() ? sub->Name() : relative + "/" + sub->Name();
        out.push_back({{"path", path}, {"folder", true}});
        listFolder(*sub, path, out);
    }
    for (auto& file : contents.files)
        out.push_back({{"path", relative.empty() ? file->Name() : relative + "/" + file->Name()}, {"folder", false}});
}

json webOpen(RequestContext& context, const json& r)
{
    auto& window = context.window;
    // "path" is used when present, otherwise "url"; with neither, the error therefore asks for
    // "url".
    if (!window.openWeb(textArgument(r, r.contains("path") ? "path" : "url")))
        throw fp::HostError(kPageKeptOpen);
    // Dereferenced without a test, relying on a successful openWeb() to leave a web active.
    return {{"url", window.app().ActiveWeb()->Url()}};
}

json webNew(RequestContext& context, const json& r)
{
    // As with opening, false is reported as the page having been kept open, and only success goes
    // on to read the active web.
    if (!context.window.newWeb(textArgument(r, "path")))
        throw fp::HostError(kPageKeptOpen);
    return {{"url", context.window.app().ActiveWeb()->Url()}};
}

json webClose(RequestContext& context, const json&)
{
    if (!context.window.closeWeb())
        throw fp::HostError(kPageKeptOpen);
    return json::object();
}

json webFiles(RequestContext& context, const json&)
{
    auto web = context.window.app().ActiveWeb();
    // Listing needs a web that is already open, so here the pointer is tested before use.
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    json files = json::array();
    listFolder(*web->RootFolder(), "", files);
    return {{"files", files}};
}

SearchOptions searchOptions(const json& r)
{
    // The values fill SearchOptions by position, so their order must follow its members. Only
    // "text" is required; each of the three flags is false when left out.
    return {textArgument(r, "text"), flagArgument(r, "regex"), flagArgument(r, "case"), flagArgument(r, "word")};
}

json webFind(RequestContext& context, const json& r)
{
    json matches = json::array();
    // The matches of all pages are flattened into one list, so each row repeats the path of its
    // page. A page without matches leaves no trace in the reply.
    for (const auto& page : findInOpenWeb(context.window, searchOptions(r)))
        for (const auto& match : page.matches)
            matches.push_back(
                {{"path", page.path}, {"line", match.line}, {"column", match.column}, {"text", match.lineText}});
    return {{"matches", matches}};
}

json webReplace(RequestContext& context, const json& r)
{
    // "with" must be there but may be an empty text. The search options are read by the same
    // function as for web.find, so the same arguments describe the same search.
    const auto replaced = replaceInOpenWeb(context.window, searchOptions(r), textArgument(r, "with"));
    return {{"pages", replaced.pages}, {"count", replaced.count}};
}

} // namespace

const RequestTable& webRequests()
{
    // Each handler has the same signature, so adding a request takes a function and one row here.
    static const RequestTable table = {
        {"web.open", webOpen},
        {"web.new", webNew},
        {"web.close", webClose},
        {"web.files", webFiles},
        {"web.find", webFind},
        {"web.replace", webReplace},
    };
    return table;
}

} // namespace fphost
