// How long finding the snippets that carry a merchant ID takes in a web of 1,000 pages of
// 50 KB each, read through the host's object model, beside `grep -c` over the same files.
#include "bench/bench_pages.h"
#include "bench/bench_timing.h"
#include "host/webs/web_disk.h"
#include "snippets/web_snippets.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Writes a web of generated snippet pages, then times the search for one merchant ID through the
// host's objects, and after that `grep` over the same folder. Both go through bench::timesOfRuns
// with the same number of runs, so their minimum, median and maximum can be set side by side. The
// search also leaves its counts in variables outside the timed lambda for the report. The folder
// carries the process ID in its name and is removed at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kPages = 1000;
constexpr int kFolders = 20;
constexpr std::size_t kPageBytes = 50 * 1024;
constexpr const char* kBase = "https://store.example.test";
constexpr const char* kOldId = "demo123";

// The snippets a page holds: two of each kind of link and form, half with the old ID.
std::string snippetsOf(int page)
{
    using namespace tolvari;
    std::string text;
    for (int i = 0; i < 6; ++i) {
        const SnippetKind kind = kSnippetKinds[static_cast<std::size_t>(i)];
        SnippetValues values;
        // Alternates by page and position: page 0 gives the old ID to snippets 1, 3 and 5, page 1
        // to 0, 2 and 4. Every page thus holds three, and each position has it on half the pages.
        values.merchantId = (page + i) % 2 ? kOldId : "other42";
        // Page 12, snippet 3 gives P123. Codes stay unique as long as a page holds at most ten
        // snippets.
        values.productCode = "P" + std::to_string(page * 10 + i);
        values.text = "Buy now";
        values.box = {"Name", "", "30"};
        values.query = {"Category", "shoes", "Price", "10"};
        text += "<p>" + BuildSnippet(kind, kBase, values);
    }
    return text;
}

void makeWeb(const fs::path& root)
{
    bench::writeSnippetPages(root, kPages, kFolders, kPageBytes, kBase, snippetsOf);
}

void runGrep(const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "grep";
    std::string count = "-rc";
    std::string pattern = kOldId;
    std::string path = folder.string();
    // With -c grep counts matching lines, not occurrences, so its numbers need not equal the
    // snippet count; they are discarded anyway.
    char* argv[] = {program.data(), count.data(), pattern.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

int main()
{
    const fs::path web = fs::temp_directory_path() / ("snippet-find-bench-" + std::to_string(::getpid()));
    makeWeb(web);
    const auto diskWeb = fphost::openDiskWeb(web.string());
    const tolvari::MerchantIdRewrite rewrite(kBase, kOldId, "shop42");

    std::size_t snippets = 0;
    std::size_t pages = 0;
    const bench::Times find = bench::timesOfRuns(kRuns, [&] {
        const auto uses = tolvari::FindMerchantIdUse(*diskWeb, nullptr, rewrite);
        pages = uses.size();
        // Set back in each run, or the total would add up over all five. The report shows the last
        // run's counts, to be held against the 3,000 old-ID snippets written on 1,000 pages.
        snippets = 0;
        for (const auto& use : uses)
            snippets += use.snippets;
    });
    const bench::Times grep = bench::timesOfRuns(kRuns, [&] { runGrep(web); });

    std::printf("web: %d pages of %zu KB in %d folders\n", kPages, kPageBytes / 1024, kFolders);
    std::printf("found: %zu snippets with %s in %zu pages\n", snippets, kOldId, pages);
    std::printf("%-22s %10s %10s %10s\n", "", "min ms", "median ms", "max ms");
    std::printf("%-22s %10.1f %10.1f %10.1f\n", "find (object model)", find.min, find.median, find.max);
    std::printf("%-22s %10.1f %10.1f %10.1f\n", "grep -rc", grep.min, grep.median, grep.max);
    // The ratio compares medians, but the one-second limit is judged by the slowest run.
    std::printf("find / grep (median): %.2f; under 1 s: %s\n", find.median / grep.median,
                find.max < 1000.0 ? "yes" : "no");
    fs::remove_all(web);
    return 0;
}
