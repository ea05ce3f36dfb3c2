/*
 * Opens an address by starting xdg-open as a child process and returning without waiting for it. A
 * detached thread waits instead and passes a later failure to the registered handler. If the child
 * cannot be started, the calling thread deals with it: a local address goes to the registered
 * viewer when one is set, and otherwise an exception is thrown. Handler and viewer are shared by
 * the whole process, each behind its own mutex.
 */
#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/service_forms.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace fp {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";
constexpr const char* kFileScheme = "file://";
constexpr const char* kOpenByHand = ". Open it in your browser yourself.";

std::mutex failureMutex;
AddressOpenFailureHandler failureHandler;
std::mutex viewerMutex;
LocalAddressViewer localViewer;

bool isLocalAddress(std::string_view address)
{
    return address.starts_with('/') || address.starts_with(kFileScheme);
}

void reportOpenFailure(const std::string& message)
{
    // The handler runs on the waiting thread with this lock held, so it must not call
    // setAddressOpenFailureHandler, which locks the same mutex. It should also be brief, as other
    // reports wait for it.
    std::lock_guard lock(failureMutex);
    if (failureHandler)
        failureHandler(message);
}

// Waits for the opener in the background so that it never lingers as a zombie, and reports
// an opener that ended unsuccessfully (no browser, a browser that failed).
void reapInBackground(pid_t child, std::string address)
{
    std::thread([child, address = std::move(address)] {
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        // A failed wait tells nothing about the opener, so it is passed over like exit status 0.
        // Status 3 is reported as "ended with status 3", a kill by signal 9 as "was stopped by
        // signal 9".
        if (done != child || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            return;
        const std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                                  : "was stopped by signal " + std::to_string(WTERMSIG(status));
        reportOpenFailure("The address " + address + " could not be opened: " + kDesktopOpener + " " + how + ".");
    }).detach();
}

class DesktopAddressOpener : public AddressOpenerService {
public:
    void open(const std::string& address) override
    {
        // posix_spawnp wants pointers to writable characters, hence the local copies. No shell is
        // involved, so spaces or '&' in the address need no quoting.
        std::string program = kDesktopOpener;
        std::string argument = address;
        char* argv[] = {program.data(), argument.data(), nullptr};
        // The opener and the browser it starts must not read the host's input.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t child = 0;
        const int failed = ::posix_spawnp(&child, kDesktopOpener, &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        // posix_spawnp returns the error number itself, so the text is made from `failed` and not
        // from errno.
        if (failed != 0)
            return openWithoutOpener(address, std::string(kDesktopOpener) + " could not be started (" +
                                                  detail::errnoText(failed) + ")");
        reapInBackground(child, address);
    }
};

} // namespace

void setAddressOpenFailureHandler(AddressOpenFailureHandler handler)
{
    std::lock_guard lock(failureMutex);
    failureHandler = std::move(handler);
}

void setLocalAddressViewer(LocalAddressViewer viewer)
{
    std::lock_guard lock(viewerMutex);
    localViewer = std::move(viewer);
}

bool desktopOpenerFound()
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // An empty entry means the current folder: "/usr/bin::/bin" tries /usr/bin, "." and /bin
        // in turn. An unset or empty PATH skips the loop and gives false.
        const std::string program = std::string(folder.empty() ? "." : folder) + "/" + kDesktopOpener;
        if (::access(program.c_str(), X_OK) == 0)
            return true;
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return false;
}

void openWithoutOpener(const std::string& address, const std::string& why)
{
    // The viewer is copied under the lock and called after its release, so it may run long or set
    // another viewer without a deadlock.
    LocalAddressViewer viewer;
    {
        std::lock_guard lock(viewerMutex);
        viewer = localViewer;
    }
    if (viewer && isLocalAddress(address))
        return viewer(address);
    throw Error("The address " + address + " could not be opened: " + why + kOpenByHand);
}

std::unique_ptr<AddressOpenerService> makeDesktopAddressOpener()
{
    return std::make_unique<DesktopAddressOpener>();
}

} // namespace fp
