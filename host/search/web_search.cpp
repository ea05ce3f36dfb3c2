#include "host/search/web_search.h"

#include "platform/errors.h"

namespace fphost {

namespace {

constexpr const char* kPageUnreadable = "The page ";
constexpr const char* kPageUnreadableWhy = " cannot be read: ";
constexpr const char* kChangedSince = "it changed since it was searched";
constexpr const char* kNotReplaced = "Replace All left these pages as they were: ";

using FileVisitor = std::function<void(const std::string& path, const std::shared_ptr<fp::WebFile>& file)>;

void visitTextPages(const fp::WebFolder& folder, const std::string& relative, const FileVisitor& visit)
{
    const fp::FolderContents contents = folder.Contents();
    // A part of the web passed off as the whole would leave matches unfound, and unreplaced.
    if (contents.cut)
        throw fp::HostError(fp::kWebTooLarge);
    const auto pathOf = [&](const std::string& name) { return relative.empty() ? name : relative + "/" + name; };
    for (const auto& sub : contents.folders)
        visitTextPages(*sub, pathOf(sub->Name()), visit);
    for (const auto& file : contents.files)
        if (isTextPageName(file->Name()))
            visit(pathOf(file->Name()), file);
}

std::string readBytes(const fp::WebFile& file, const std::string& path)
{
    try {
        return file.ReadBytes();
    } catch (const std::exception& e) {
        throw fp::HostError(kPageUnreadable + path + kPageUnreadableWhy + e.what());
    }
}

} // namespace

std::vector<PageMatches> findInWeb(const fp::Web& web, const TextSearch& search, const OpenPageText& openText)
{
    std::vector<PageMatches> found;
    visitTextPages(*web.RootFolder(), "", [&](const std::string& path, const std::shared_ptr<fp::WebFile>& file) {
        const auto text = openText(path);
        auto matches = search.find(text ? *text : decodePage(readBytes(*file, path)).text);
        if (!matches.empty())
            found.push_back({path, std::move(matches)});
    });
    return found;
}

ReplacePlan planReplaceInWeb(const fp::Web& web, const TextSearch& search, const std::string& with,
                             const OpenPageText& openText)
{
    ReplacePlan plan;
    visitTextPages(*web.RootFolder(), "", [&](const std::string& path, const std::shared_ptr<fp::WebFile>& file) {
        if (const auto text = openText(path)) {
            auto matches = search.find(*text);
            if (matches.empty())
                return;
            plan.count += matches.size();
            plan.openPages.push_back({path, std::move(matches)});
        } else {
            std::string before = readBytes(*file, path);
            auto replaced = search.replaceInBytes(before, with);
            if (!replaced)
                return;
            plan.count += replaced->count;
            plan.closedPages.push_back({path, file, std::move(before), std::move(replaced->bytes), replaced->count});
        }
        plan.pages.push_back(path);
    });
    return plan;
}

void rewriteClosedPages(const ReplacePlan& plan)
{
    std::string failures;
    for (const auto& page : plan.closedPages) {
        try {
            if (page.file->ReadBytes() != page.before)
                throw fp::HostError(kChangedSince);
            page.file->WriteBytes(page.after);
        } catch (const std::exception& e) {
            failures += (failures.empty() ? "" : "; ") + page.path + " (" + e.what() + ")";
        }
    }
    if (!failures.empty())
        throw fp::HostError(kNotReplaced + failures + ".");
}

} // namespace fphost
