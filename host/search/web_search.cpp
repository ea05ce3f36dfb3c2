#include "host/search/web_search.h"

#include "host/webs/host_web.h"
#include "host/webs/open_web.h"
#include "platform/errors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace fphost {

namespace {

constexpr const char* kPageUnreadable = "The page ";
constexpr const char* kPageUnreadableWhy = " cannot be read: ";
constexpr const char* kChangedSince = "it changed since it was searched";
constexpr const char* kNotReplaced = "Replace All left these pages as they were: ";

// At most this many threads read and search the pages of a web on disk at once.
constexpr unsigned kMostThreads = 4;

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

// A text page to search: the editor's text of an open page, or its file to read.
struct PageJob {
    std::string path;
    std::shared_ptr<fp::WebFile> file;
    std::optional<std::string> openText;
};

// The text pages of the web in listing order, each open one with its editor's text (taken here,
// on the caller's thread).
std::vector<PageJob> textPages(const fp::Web& web, const OpenPageText& openText)
{
    std::vector<PageJob> jobs;
    visitTextPages(*web.RootFolder(), "", [&](const std::string& path, const std::shared_ptr<fp::WebFile>& file) {
        jobs.push_back({path, file, openText(path)});
    });
    return jobs;
}

// Runs `work` on each page, on several threads for a web on disk (a server web's calls share its
// one connection, and show their progress on the caller's thread). Rethrows the failure of the
// first page that failed, in listing order.
template <typename Result, typename Work>
std::vector<Result> eachPage(const fp::Web& web, const std::vector<PageJob>& jobs, const Work& work)
{
    std::vector<Result> results(jobs.size());
    std::vector<std::exception_ptr> failures(jobs.size());
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            try {
                results[i] = work(jobs[i]);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    const auto* own = hostWebOf(web);
    const bool onDisk = own && own->localFolder();
    const unsigned threads = onDisk ? std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) : 1;
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads && t < jobs.size(); ++t)
        helpers.emplace_back(run);
    run();
    helpers.clear();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return results;
}

std::string textOf(const PageJob& job)
{
    return job.openText ? *job.openText : decodeOwnedPage(readBytes(*job.file, job.path)).text;
}

} // namespace

std::vector<PageMatches> findInWeb(const fp::Web& web, const TextSearch& search, const OpenPageText& openText)
{
    const auto jobs = textPages(web, openText);
    auto matches = eachPage<std::vector<TextMatch>>(web, jobs, [&](const PageJob& job) { return search.find(textOf(job)); });
    std::vector<PageMatches> found;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (!matches[i].empty())
            found.push_back({jobs[i].path, std::move(matches[i])});
    return found;
}

ReplacePlan planReplaceInWeb(const fp::Web& web, const TextSearch& search, const std::string& with,
                             const OpenPageText& openText)
{
    // What one page would become: an open page its matches, a closed one its bytes before and after.
    struct PagePlan {
        std::vector<TextMatch> matches;
        std::string before;
        std::optional<TextSearch::Replaced> replaced;
    };
    const auto jobs = textPages(web, openText);
    auto pages = eachPage<PagePlan>(web, jobs, [&](const PageJob& job) {
        if (job.openText)
            return PagePlan{search.find(*job.openText), {}, {}};
        std::string before = readBytes(*job.file, job.path);
        auto replaced = search.replaceInBytes(before, with);
        return PagePlan{{}, std::move(before), std::move(replaced)};
    });
    ReplacePlan plan;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        auto& page = pages[i];
        if (!page.matches.empty()) {
            plan.count += page.matches.size();
            plan.openPages.push_back({jobs[i].path, std::move(page.matches)});
        } else if (page.replaced) {
            plan.count += page.replaced->count;
            plan.closedPages.push_back({jobs[i].path, jobs[i].file, std::move(page.before),
                                        std::move(page.replaced->bytes), page.replaced->count});
        } else {
            continue;
        }
        plan.pages.push_back(jobs[i].path);
    }
    return plan;
}

namespace {

// Writes the page's new bytes unless it no longer holds those it was searched in; false then.
bool rewriteIfUnchanged(const PageRewrite& page)
{
    if (auto* onDisk = dynamic_cast<ConditionalWrite*>(page.file.get()))
        return onDisk->WriteBytesIfHolding(page.before, page.after);
    // A server's file is written under the entity tag of this read: a change after it is refused.
    if (page.file->ReadBytes() != page.before)
        return false;
    page.file->WriteBytes(page.after);
    return true;
}

} // namespace

void rewriteClosedPages(const ReplacePlan& plan)
{
    std::string failures;
    for (const auto& page : plan.closedPages) {
        try {
            if (!rewriteIfUnchanged(page))
                throw fp::HostError(kChangedSince);
        } catch (const std::exception& e) {
            failures += (failures.empty() ? "" : "; ") + page.path + " (" + e.what() + ")";
        }
    }
    if (!failures.empty())
        throw fp::HostError(kNotReplaced + failures + ".");
}

} // namespace fphost
