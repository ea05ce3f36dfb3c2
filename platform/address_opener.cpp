#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/service_forms.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace fp {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

// Waits for the opener in the background so that it never lingers as a zombie.
void reapInBackground(pid_t child)
{
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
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
        reapInBackground(child);
    }
};

} // namespace

std::unique_ptr<AddressOpenerService> makeDesktopAddressOpener()
{
    return std::make_unique<DesktopAddressOpener>();
}

} // namespace fp
