// How long Find in Web takes over a web of 1,000 pages of 50 KB each, read through the host's
// object model, beside `grep -rn` of the same word over the same folder (each search with the
// grep options that mean the same), the two taking turns in one run.
#include "bench/bench_timing.h"
#include "host/search/web_search.h"
#include "host/webs/web_disk.h"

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

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kPages = 1000;
constexpr int kFolders = 20;
constexpr std::size_t kPageBytes = 50 * 1024;
// The highest ratio of our median to grep's that still counts as "yes" in the last line printed.
constexpr double kAim = 2.0;

// Ordinary page text; the word looked for is in one paragraph of ten.
std::string pageText(int page)
{
    // This paragraph has "workshop" in small letters and the marked one has "Workshop", so a
    // search that matches case finds only the marked paragraphs while one in any case finds every
    // paragraph.
    const std::string plain = "<p class=\"text\">Our shoes are made by hand in a small workshop; see <a href=\"about.htm\">"
                              "about us</a> or call us.</p>\r\n";
    const std::string marked = "<p>Every pair is checked twice before it leaves the Workshop, page " +
                               std::to_string(page) + ".</p>\r\n";
    std::string text = "<html>\r\n<body>\r\n";
    // The 20 bytes leave room for the 18 of the closing tags. Testing with the plain paragraph's
    // length is enough because the marked one is shorter, so a page stays just under 51,200 bytes.
    for (int i = 0; text.size() + plain.size() + 20 < kPageBytes; ++i)
        text += i % 10 == 5 ? marked : plain;
    return text + "</body>\r\n</html>\r\n";
}

void makeWeb(const fs::path& root)
{
    for (int page = 0; page < kPages; ++page) {
        // Spreads the pages evenly, 50 to a folder: page 27 goes to section7/page27.htm.
        const fs::path folder = root / ("section" + std::to_string(page % kFolders));
        fs::create_directories(folder);
        std::ofstream(folder / ("page" + std::to_string(page) + ".htm"), std::ios::binary) << pageText(page);
    }
}

void runGrep(const std::string& options, const std::string& word, const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes pointers to writable characters, so the arguments are copied into strings
    // that live until the call is over.
    std::string program = "grep";
    std::string flags = options;
    std::string pattern = word;
    std::string path = folder.string();
    char* argv[] = {program.data(), flags.data(), pattern.data(), path.data(), nullptr};
    pid_t pid = 0;
    // Waiting for the child keeps grep's whole run inside the timed call.
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// One row of the results: the host's options and the grep options set against them. The host's
// search text is also handed to grep as its pattern.
struct Search {
    const char* name;
    fphost::SearchOptions options;
    const char* grepOptions;
};

} // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / ("find-in-web-bench-" + std::to_string(::getpid()));
    makeWeb(folder);
    const auto web = fphost::openDiskWeb(folder.string());
    // Offers no open page's text for any page, so the search has only the web itself to read.
    const fphost::OpenPageText noneOpen = [](const std::string&) { return std::nullopt; };
    const Search searches[] = {
        // The one the aim is set for: grep -rn of the same word.
        {"plain, match case", {"Workshop", false, true, false}, "-rn"},
        {"plain, any case", {"workshop", false, false, false}, "-rni"},
        {"whole words", {"Workshop", false, true, true}, "-rnw"},
        {"pattern", {"W[a-z]+shop", true, true, false}, "-rnE"},
    };

    std::printf("web: %d pages of %zu KB in %d folders; %d runs, each search beside grep in turn\n", kPages,
                kPageBytes / 1024, kFolders, kRuns);
    std::printf("%-18s %8s %9s %8s %10s %8s %9s %8s %7s\n", "search", "matches", "min ms", "median", "max",
                "grep", "median", "max", "ratio");
    double plainRatio = 0;
    for (const auto& search : searches) {
        // Built once, outside the timed runs, so the host's times leave out preparing the search,
        // while grep's include starting its process.
        const fphost::TextSearch compiled(search.options);
        std::vector<double> found, grepped;
        std::size_t matches = 0;
        for (int run = 0; run < kRuns; ++run) {
            found.push_back(bench::millisecondsOf([&] {
                // Set back in each run, so the count printed is that of one run and not the sum of
                // five.
                matches = 0;
                for (const auto& page : fphost::findInWeb(*web, compiled, noneOpen))
                    matches += page.matches.size();
            }));
            grepped.push_back(bench::millisecondsOf([&] { runGrep(search.grepOptions, search.options.text, folder); }));
        }
        // With five runs the median is the third of the sorted times.
        const bench::Times find = bench::timesOf(found), grep = bench::timesOf(grepped);
        const double ratio = find.median / grep.median;
        // Recognises the first row by its address, which works only because the loop variable is a
        // reference; a copy would never match and the ratio would stay 0.
        if (&search == &searches[0])
            plainRatio = ratio;
        std::printf("%-18s %8zu %9.1f %8.1f %10.1f %8.1f %9.1f %8.1f %7.2f\n", search.name, matches, find.min,
                    find.median, find.max, grep.min, grep.median, grep.max, ratio);
        std::printf("%-18s %8s grep %s\n", "", "", search.grepOptions);
    }
    // The verdict is only printed: the exit code is 0 either way.
    std::printf("the plain search within %.0fx grep -rn (median): %s\n", kAim, plainRatio <= kAim ? "yes" : "no");
    fs::remove_all(folder);
    return 0;
}
