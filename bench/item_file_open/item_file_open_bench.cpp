// Times opening the product list (read the item file, clean it, write the scratch file, list
// the codes, show the first page) and paging, and reports each child's peak memory.
//
//   bench_item_file_open [FOLDER]            generate item files in FOLDER (default: a new
//                                            temporary folder) and measure every size
//   bench_item_file_open --open FILE SCRATCH one measurement, in this process
#include "catalogue/item_file.h"
#include "catalogue/product_pager.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;
// Each size is ten times the one before, so a level "ms per 1k" column means that opening grows in
// step with the file.
constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000};
constexpr int kPagingSteps = 100'000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// VmHWM is the highest resident memory the process has reached. It never falls while the program
// runs, which is why each measurement gets a process of its own. The number follows the six
// characters of the label; stol skips the blanks before it and stops at the unit. Gives -1 when
// the line is absent.
long peakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A Tab-separated item file with a header line and CR LF line ends, about 60 bytes a product.
std::string writeItemFile(const std::filesystem::path& folder, std::size_t products)
{
    const auto path = folder / ("items-" + std::to_string(products) + ".txt");
    std::ofstream out(path, std::ios::binary);
    out << "Code\tName\tPrice\tCategory\r\n";
    char line[128];
    for (std::size_t i = 0; i < products; ++i) {
        // Seven digits hold every number below 1,000,000, so the codes are all different and
        // equally long. Product 123 becomes SKU-0000123 at 33.23 (5 + 123 % 95, then 123 % 100). A
        // line stays far below the 128 bytes of the buffer, so the returned length is what was
        // written.
        const int length = std::snprintf(line, sizeof line, "SKU-%07zu\tBlue cotton shirt %07zu\t%zu.%02zu\tClothing\r\n",
                                         i, i, 5 + i % 95, i % 100);
        out.write(line, length);
    }
    return path.string();
}

int openOnce(const std::string& itemFile, const std::string& scratch)
{
    const auto start = Clock::now();
    tolvari::ProductPager pager;
    pager.reset(tolvari::LoadProductCodes(itemFile, {'\t', true, false}, scratch));
    // Asking for the first page's bounds belongs to the timed opening. The sum is printed at the
    // end, so the paging loop's results are used.
    std::size_t shown = (pager.pageEnd() - pager.pageBegin());
    const double openSeconds = secondsSince(start);

    const auto pagingStart = Clock::now();
    for (int step = 0; step < kPagingSteps; ++step) {
        // Going forward and back in turn lets 100,000 steps run on the smallest file too without
        // marching to its end.
        if (step % 2 == 0)
            pager.forward();
        else
            pager.back();
        shown += (pager.pageEnd() - pager.pageBegin());
    }
    const double pagingSeconds = secondsSince(pagingStart);
    // measure() reads these fields by position, so both must change together; it leaves the last
    // one unread. Paging is given in nanoseconds a step: 0.002 s over 100,000 steps is 20.
    std::printf("%.4f %zu %ld %.1f %zu\n", openSeconds, pager.codes().size(), peakMemoryKiB(),
                pagingSeconds / kPagingSteps * 1e9, shown);
    return 0;
}

// Runs argv with stdout into `output` (or /dev/null when null); returns the wall time.
double runTimed(const std::vector<std::string>& args, std::string* output)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const auto start = Clock::now();
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    // The parent must give up its own write end first, or the read loop below would never see the
    // end of the pipe.
    close(fds[1]);
    char buffer[4096];
    // Reading comes before waitpid because a child that fills the pipe would block while the
    // parent waited for it. Without `output` the pipe stays empty, but the child still holds its
    // write end, so the loop ends when the child does.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        if (output)
            output->append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    // A child that was killed or returned an error throws here, so its time never enters the
    // results.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    return seconds;
}

struct Measurement {
    // Starts higher than any real time, so the first run replaces it.
    double openSeconds = 1e9;
    std::size_t codes = 0;
    long peakKiB = 0;
    double pagingNs = 0;
};

Measurement measure(const std::string& self, const std::string& itemFile, const std::string& scratch)
{
    Measurement best;
    for (int run = 0; run < kRuns; ++run) {
        std::string output;
        runTimed({self, "--open", itemFile, scratch}, &output);
        std::istringstream fields(output);
        Measurement m;
        fields >> m.openSeconds >> m.codes >> m.peakKiB >> m.pagingNs;
        // Keeps the fastest opening's record whole: its memory and paging figures come from that
        // same run, not from the best of each.
        if (m.openSeconds < best.openSeconds)
            best = m;
    }
    return best;
}

// The yardstick: cut splits at tabs by default, so this extracts the same code column. Its time
// includes starting the process, which the opening time, taken inside the child, does not.
double bestCut(const std::string& itemFile)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run)
        best = std::min(best, runTimed({"cut", "-f1", itemFile}, nullptr));
    return best;
}

int measureAll(const std::filesystem::path& folder, const std::string& self)
{
    std::filesystem::create_directories(folder);
    std::printf("%10s %10s %10s %11s %9s %10s %12s %9s\n", "products", "file MB", "open s",
                "ms per 1k", "cut s", "peak MB", "peak/file", "page ns");
    for (const auto products : kSizes) {
        const auto itemFile = writeItemFile(folder, products);
        const auto scratch = (folder / "temp.txt").string();
        const double fileMB = static_cast<double>(std::filesystem::file_size(itemFile)) / 1e6;
        const auto m = measure(self, itemFile, scratch);
        const double cut = bestCut(itemFile);
        // Turns KiB into millions of bytes, the unit of fileMB, so that the two can be divided:
        // 97,656 KiB is 100.0 MB.
        const double peakMB = static_cast<double>(m.peakKiB) * 1024 / 1e6;
        // The first column is the number of codes the child loaded, not the number asked for.
        // Seconds per product times 1e6 gives milliseconds per thousand: 0.5 s for 1,000,000
        // products is 0.5.
        std::printf("%10zu %10.1f %10.3f %11.4f %9.3f %10.1f %12.2f %9.1f\n", m.codes, fileMB,
                    m.openSeconds, m.openSeconds / static_cast<double>(products) * 1e6, cut,
                    peakMB, peakMB / fileMB, m.pagingNs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::string(argv[1]) == "--open")
            return openOnce(argv[2], argv[3]);
        const std::filesystem::path folder =
            argc == 2 ? std::filesystem::path(argv[1])
                      : std::filesystem::temp_directory_path() / ("item-file-bench-" + std::to_string(getpid()));
        // The resolved path of the running program lets measure() start this same binary again
        // with --open, whatever name or folder it was started from.
        return measureAll(folder, std::filesystem::canonical("/proc/self/exe").string());
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
