// How long the picker takes to build the tree of a large web on disk, read through the
// host's object model, beside the time `find` takes to list the same folder.
#include "bench/bench_timing.h"
#include "addin_runtime/addin_state.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "picker/frmFolderList.h"
#include "platform/services.h"

#include <QApplication>

#include <spawn.h>
#include <fcntl.h>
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

// Builds throwaway webs of three sizes in the temporary folder and times three jobs on each: the
// picker filling its tree, `find` listing the folder, and a bare walk through the host's objects.
// One form serves all the sizes; setting the application's active web is what moves the work on to
// the next folder. Each size keeps its timings in parallel vectors with one entry a run, and
// sorting happens only in copies made for printing. The form has to be unloaded while the
// QApplication still lives.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr int kTopFolders = 50;
constexpr const char* kExtensions[] = {".htm", ".gif", ".jpg", ".css", ".asp", ".png", ".txt"};

struct WebSize {
    int files;
    int folders;
};

// Folders spread over two levels; every folder gets the same share of the files.
void makeWeb(const fs::path& root, WebSize size)
{
    fs::create_directories(root);
    std::vector<fs::path> folders;
    // Integer division: 500 folders make 10 a section, the section itself and part1 to part9. The
    // total is exact only for multiples of kTopFolders.
    const int perTop = size.folders / kTopFolders;
    for (int top = 0; top < kTopFolders; ++top) {
        const fs::path topFolder = root / ("section" + std::to_string(top));
        folders.push_back(topFolder);
        for (int sub = 1; sub < perTop; ++sub)
            folders.push_back(topFolder / ("part" + std::to_string(sub)));
    }
    for (const auto& folder : folders)
        fs::create_directories(folder);
    for (int i = 0; i < size.files; ++i) {
        // Files are dealt out in turn, so 10,000 files over 500 folders put 20 in each. The
        // running number keeps the names distinct.
        const auto& folder = folders[static_cast<std::size_t>(i) % folders.size()];
        // The unnamed stream creates an empty file and closes it at once; only names matter here,
        // not contents.
        std::ofstream(folder / ("file" + std::to_string(i) + kExtensions[i % std::size(kExtensions)]));
    }
}

// "min/median/max" of the values.
std::string spread(std::vector<double> values)
{
    // Sorts its own copy, so the caller's values stay in run order, which the ratios printed run
    // by run rely on. At least one value is needed; with seven, the median is index 3.
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f/%.1f/%.1f", values.front(), values[values.size() / 2], values.back());
    return text;
}

void runFind(const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "find";
    std::string path = folder.string();
    // The argument array takes writable char pointers, hence the named strings, which must outlive
    // the spawn call.
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    // A non-zero result means that no child was started, so there is nothing to wait for. Waiting
    // makes the measured time cover the whole listing.
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// The host calls the build makes, in its order, without the tree: the host's share of the time.
// Gives the length of all the texts read, so that none of the reads can be left out.
std::size_t walkWeb(const fp::FolderContents& folder)
{
    std::size_t textLength = 0;
    for (const auto& subfolder : folder.folders) {
        textLength += subfolder->Url().size() + subfolder->Name().size();
        const auto contents = subfolder->Contents();
        textLength += walkWeb(contents);
        // Files directly in the folder first passed in are not read; makeWeb puts none in the
        // root.
        for (const auto& file : contents.files)
            textLength += file->Name().size();
    }
    return textLength;
}

int countNodes(const QTreeWidgetItem* item)
{
    // Starts at one for the item itself, so the root is part of the total. The item must not be
    // null.
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += countNodes(item->child(i));
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    fp::useAutomationServices();
    // The picker uses no command bars.
    auto app = std::make_shared<fphost::HostApplication>(fphost::kDefaultVersion, nullptr);
    tolvari::setHostApplication(app);

    const fs::path scratch = fs::temp_directory_path() / ("picker-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "empty");
    // The form is first shown on an empty web, which keeps its creation and first display out of
    // the timings.
    app->setActiveWeb(fphost::openDiskWeb((scratch / "empty").string()));
    auto& picker = static_cast<tolvari::frmFolderList&>(tolvari::form("frmFolderList"));
    picker.show();

    std::printf("%d runs a size, each the tree then `find`; min/median/max\n", kRuns);
    for (const WebSize size : {WebSize{10000, 500}, WebSize{50000, 2500}, WebSize{100000, 5000}}) {
        const fs::path web = scratch / ("web" + std::to_string(size.files));
        makeWeb(web, size);
        app->setActiveWeb(fphost::openDiskWeb(web.string()));
        std::vector<double> trees, hosts, finds, ratios;
        for (int run = 0; run < kRuns; ++run) {
            trees.push_back(bench::millisecondsOf([&] {
                // The click handler is called directly, and the events it leaves waiting are
                // processed inside the timed part too.
                picker.Command4_Click();
                QCoreApplication::processEvents();
            }));
            finds.push_back(bench::millisecondsOf([&] { runFind(web); }));
            // Pairs the two times of the same run, so the printed spread is that of the ratios,
            // not a ratio of medians.
            ratios.push_back(trees.back() / finds.back());
            hosts.push_back(bench::millisecondsOf([&] { walkWeb(app->ActiveWeb()->RootFolder()->Contents()); }));
        }
        const int nodes = countNodes(picker.TreeView1->topLevelItem(0));
        std::vector<double> perNode;
        // Milliseconds to microseconds: 42 ms for 10,500 nodes is 4 us a node.
        for (double tree : trees)
            perNode.push_back(1000.0 * tree / nodes);
        std::printf("%6d files %5d folders %6d nodes: tree ms %s  find ms %s  tree/find %s"
                    "  us per node %s  host walk ms %s\n",
                    size.files, size.folders, nodes, spread(trees).c_str(), spread(finds).c_str(),
                    spread(ratios).c_str(), spread(perNode).c_str(), spread(hosts).c_str());
        std::printf("    tree/find per run:");
        for (double ratio : ratios)
            std::printf(" %.2f", ratio);
        std::printf("\n");
        std::fflush(stdout);
    }
    tolvari::unloadForm("frmFolderList");
    // No event loop runs here, so deletions put off by the unloading have to be carried out by
    // hand. `picker` must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove_all(scratch);
    return 0;
}
