#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/service_forms.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace fp {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

std::mutex failureMutex;
AddressOpenFailureHandler failureHandler;

void reportOpenFailure(const std::string& message)
{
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
        if (failed != 0)
            throw Error("The address " + address + " could not be opened: " + kDesktopOpener +
                        " could not be started (" + detail::errnoText(failed) + ")");
        reapInBackground(child, address);
    }
};

} // namespace

void setAddressOpenFailureHandler(AddressOpenFailureHandler handler)
{
    std::lock_guard lock(failureMutex);
    failureHandler = std::move(handler);
}

std::unique_ptr<AddressOpenerService> makeDesktopAddressOpener()
{
    return std::make_unique<DesktopAddressOpener>();
}

} // namespace fp
