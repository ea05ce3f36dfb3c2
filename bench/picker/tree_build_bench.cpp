// How long the picker takes to build the tree of a large web on disk, read through the
// host's object model, beside the time `find` takes to list the same folder.
#include "addin_runtime/addin_state.h"
#include "host/application.h"
#include "host/web_disk.h"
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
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
        const auto& folder = folders[static_cast<std::size_t>(i) % folders.size()];
        std::ofstream(folder / ("file" + std::to_string(i) + kExtensions[i % std::size(kExtensions)]));
    }
}

double millisecondsOf(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void runFind(const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "find";
    std::string path = folder.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// The host calls the build makes, in its order, without the tree: the host's share of the time.
// Gives the length of all the texts read, so that none of the reads can be left out.
std::size_t walkWeb(const fp::WebFolder& folder)
{
    std::size_t textLength = 0;
    for (const auto& subfolder : folder.Folders()->Items()) {
        textLength += subfolder->Url().size() + subfolder->Name().size();
        textLength += walkWeb(*subfolder);
        for (const auto& file : subfolder->Files()->Items())
            textLength += file->Name().size();
    }
    return textLength;
}

int countNodes(const QTreeWidgetItem* item)
{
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
    app->setActiveWeb(fphost::openDiskWeb((scratch / "empty").string()));
    auto& picker = static_cast<tolvari::frmFolderList&>(tolvari::form("frmFolderList"));
    picker.show();

    std::printf("%8s %8s %8s %10s %12s %10s %10s %10s\n", "files", "folders", "nodes", "tree ms",
                "us per node", "host ms", "find ms", "tree/find");
    for (const WebSize size : {WebSize{10000, 500}, WebSize{50000, 2500}, WebSize{100000, 5000}}) {
        const fs::path web = scratch / ("web" + std::to_string(size.files));
        makeWeb(web, size);
        app->setActiveWeb(fphost::openDiskWeb(web.string()));
        const double tree = millisecondsOf([&] {
            picker.Command4_Click();
            QCoreApplication::processEvents();
        });
        const int nodes = countNodes(picker.TreeView1->topLevelItem(0));
        const double host = millisecondsOf([&] { walkWeb(*app->ActiveWeb()->RootFolder()); });
        const double find = millisecondsOf([&] { runFind(web); });
        std::printf("%8d %8d %8d %10.1f %12.2f %10.1f %10.1f %10.2f\n", size.files, size.folders,
                    nodes, tree, 1000.0 * tree / nodes, host, find, tree / find);
        std::fflush(stdout);
    }
    tolvari::unloadForm("frmFolderList");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove_all(scratch);
    return 0;
}
