/*
 * Lists every file and folder of a web, parses its HTML pages on several threads and merges what
 * is found with the rows of the add-ins into one sorted list. The listing is finished before the
 * first page is judged, since a page may name a file in another folder. The worker threads only
 * read the listing and the kept scans, and each writes to the page it has taken. Once they have
 * ended, the kept scans are replaced and the add-ins are asked. Add-in rows name files by URL, so
 * they are turned back into paths and line numbers before the sort.
 */
#include "host/check/web_check.h"

#include "host/page/page_text.h"
#include "platform/errors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace fphost {

namespace {

// The calling thread fills in path and bytes; the thread that takes the page fills in scan and
// findings.
struct WebPage {
    std::string path;
    std::string bytes;
    PageScans::Kept scan;
    std::vector<PageFinding> findings;
};

struct WebFiles {
    std::vector<std::pair<std::string, std::shared_ptr<fp::WebFile>>> files; // in the walk's order
    std::unordered_set<std::string> folders;
};

// Paths never start with a slash: "" and "index.htm" give "index.htm", "shop" and "list.htm" give
// "shop/list.htm".
std::string below(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void walk(const fp::WebFolder& folder, const std::string& path, WebFiles& out)
{
    const fp::FolderContents contents = folder.Contents();
    // A part taken for the whole would tell of missing files that are there.
    if (contents.cut)
        throw fp::HostError(fp::kWebTooLarge);
    // A folder's files go in before its subfolders are entered. This order later sorts the rows,
    // so items.csv in the root comes before shop/list.htm.
    for (const auto& file : contents.files)
        out.files.emplace_back(below(path, file->Name()), file);
    for (const auto& sub : contents.folders) {
        const std::string subPath = below(path, sub->Name());
        out.folders.insert(subPath);
        walk(*sub, subPath, out);
    }
}

// Null means the page must be parsed. The size and hash of `page.scan` must be set before the
// call, as they are compared with the kept ones.
std::shared_ptr<const PageScan> keptScan(const PageScans* kept, const WebPage& page)
{
    if (!kept)
        return nullptr;
    const auto found = kept->pages.find(page.path);
    if (found == kept->pages.end() || found->second.size != page.scan.size || found->second.hash != page.scan.hash)
        return nullptr;
    return found->second.scan;
}

void checkPage(WebPage& page, const PageScans* kept, const WebHolds& holds)
{
    page.scan.size = page.bytes.size();
    page.scan.hash = std::hash<std::string_view>{}(page.bytes);
    page.scan.scan = keptScan(kept, page);
    if (!page.scan.scan)
        page.scan.scan = std::make_shared<const PageScan>(scanPage(page.path, page.bytes));
    // Judged on every check, even with a reused scan: the page may be unchanged while a file it
    // names has come or gone.
    page.findings = judgePage(*page.scan.scan, holds);
}

// Parsing is the check's cost; pages are parsed side by side, each on its own.
void checkPages(std::vector<WebPage>& pages, const PageScans* kept, const WebHolds& holds)
{
    // Each `next++` hands out an index once, so no two threads work on the same page and the pages
    // need no lock.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (std::size_t i = next++; i < pages.size(); i = next++)
                checkPage(pages[i], kept, holds);
        } catch (...) {
            // An exception that left a thread's function would end the process, so it is stored
            // here and raised again by the caller. The thread that failed stops; the others go on
            // with the remaining pages, and a later failure replaces an earlier one.
            std::lock_guard lock(failureLock);
            failure = std::current_exception();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::jthread> workers;
    // Counts from 1 because the calling thread works too: 3 pages and 8 threads start 2 workers,
    // and one page starts none.
    for (std::size_t i = 1; i < std::min(threads, pages.size()); ++i)
        workers.emplace_back(work);
    work();
    // Destroying a jthread joins it. Only after this may `failure` be read without the lock and
    // the pages be used by the caller.
    workers.clear();
    if (failure)
        std::rethrow_exception(failure);
}

// The rows of one sink, kept until the check puts them with the host's.
struct GivenRow {
    std::string url;
    std::size_t start;
    std::size_t length;
    fp::CheckSeverity severity;
    std::string text;
    std::string source;
    std::optional<fp::CheckFix> fix;
};

// Writes into a vector it does not own, which must outlive the report.
class SinkReport final : public fp::Report {
public:
    SinkReport(std::vector<GivenRow>& rows, std::string source) : rows_(rows), source_(std::move(source)) {}

    void Add(const std::string& pageUrl, std::size_t start, std::size_t length, fp::CheckSeverity severity,
             const std::string& text, std::optional<fp::CheckFix> fix) override
    {
        rows_.push_back({pageUrl, start, length, severity, text, source_, std::move(fix)});
    }

private:
    std::vector<GivenRow>& rows_;
    std::string source_;
};

// Keeps pointers to the bytes of the pages, so the vector of pages must neither change nor go away
// while the collector is in use.
class RowCollector {
public:
    RowCollector(const fp::Web& web, const WebFiles& files, const std::vector<WebPage>& pages)
        : webUrl_(web.Url())
    {
        for (std::size_t i = 0; i < files.files.size(); ++i)
            order_.emplace(files.files[i].first, i);
        for (const auto& [path, file] : files.files)
            filesByUrl_.emplace(file->Url(), std::make_pair(path, file));
        for (const auto& page : pages)
            bytes_.emplace(page.path, &page.bytes);
    }

    void addHostRows(const std::vector<WebPage>& pages)
    {
        for (const auto& page : pages)
            for (const auto& finding : page.findings)
                rows_.push_back({page.path, lineOfByte(page.bytes, finding.start), finding.start, finding.length,
                                 finding.severity, finding.text, kHostSource, std::nullopt});
    }

    void addGivenRows(std::vector<GivenRow>& given)
    {
        for (auto& row : given) {
            CheckRow checked{row.url, 0, row.start, row.length, row.severity, std::move(row.text),
                             std::move(row.source), std::move(row.fix)};
            if (row.url == webUrl_) {
                checked.page.clear();
            } else if (auto file = filesByUrl_.find(row.url); file != filesByUrl_.end()) {
                checked.page = file->second.first;
                checked.line = lineOfByte(bytesOf(file->second.first, *file->second.second), row.start);
            }
            rows_.push_back(std::move(checked));
        }
    }

    std::vector<CheckRow> sorted() &&
    {
        // A row whose page is not in the listing gets the position after the last file, so such
        // rows come at the end, ordered by start alone.
        const auto place = [this](const CheckRow& row) {
            const auto found = order_.find(row.page);
            return std::make_pair(found == order_.end() ? order_.size() : found->second, row.start);
        };
        // Stable, so rows at the same place stay in the order they were added, the host's before
        // the add-ins'.
        std::stable_sort(rows_.begin(), rows_.end(),
                         [&](const CheckRow& a, const CheckRow& b) { return place(a) < place(b); });
        return std::move(rows_);
    }

private:
    // A page's bytes were read for the host's check; any other file is read when a row names it.
    const std::string& bytesOf(const std::string& path, const fp::WebFile& file)
    {
        if (auto found = bytes_.find(path); found != bytes_.end())
            return *found->second;
        // References to the elements of an unordered_map survive a rehash, so the pointer stored
        // in `bytes_` stays valid as more files are read.
        auto& read = otherBytes_[path];
        read = file.ReadBytes();
        bytes_.emplace(path, &read);
        return read;
    }

    std::string webUrl_;
    std::unordered_map<std::string, std::size_t> order_;
    std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<fp::WebFile>>> filesByUrl_;
    std::unordered_map<std::string, const std::string*> bytes_;
    std::unordered_map<std::string, std::string> otherBytes_;
    std::vector<CheckRow> rows_;
};

} // namespace

std::size_t lineOfByte(std::string_view bytes, std::size_t offset)
{
    // An offset beyond the end counts as the end.
    const std::string_view before = bytes.substr(0, std::min(offset, bytes.size()));
    std::size_t line = 1;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] == '\n' || (before[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

std::vector<CheckRow> checkWeb(const std::shared_ptr<fp::Web>& web, const AddinCheck& addins, PageScans* scans)
{
    WebFiles files;
    walk(*web->RootFolder(), "", files);
    std::unordered_set<std::string> filePaths;
    std::vector<WebPage> pages;
    for (const auto& [path, file] : files.files) {
        filePaths.insert(path);
        if (isHtmlPageName(path))
            pages.push_back({path, file->ReadBytes(), {}, {}});
    }
    // A file does not satisfy a question that asks for a folder.
    checkPages(pages, scans, [&](const std::string& path, bool folder) {
        return files.folders.contains(path) || (!folder && filePaths.contains(path));
    });
    if (scans) {
        // Cleared first so that pages no longer in the web drop out. When checkPages throws, this
        // is not reached and the earlier scans stay.
        scans->pages.clear();
        for (const auto& page : pages)
            scans->pages.emplace(page.path, page.scan);
    }
    RowCollector rows(*web, files, pages);
    rows.addHostRows(pages);
    if (addins) {
        std::vector<GivenRow> given;
        addins(web, [&given](const std::string& source) { return std::make_shared<SinkReport>(given, source); });
        rows.addGivenRows(given);
    }
    return std::move(rows).sorted();
}

const char* severityText(fp::CheckSeverity severity)
{
    // Without a default case a compiler can warn about a severity that is not handled; a value
    // outside the listed ones reads as "error".
    switch (severity) {
    case fp::CheckSeverity::Warning:
        return "warning";
    case fp::CheckSeverity::Note:
        return "note";
    case fp::CheckSeverity::Error:
        break;
    }
    return "error";
}

bool hasErrors(const std::vector<CheckRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(),
                       [](const CheckRow& row) { return row.severity == fp::CheckSeverity::Error; });
}

} // namespace fphost
