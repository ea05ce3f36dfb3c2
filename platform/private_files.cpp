#include "platform/private_files.h"

#include "platform/errors.h"
#include "platform/fs_util.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fp {

namespace {

constexpr std::string_view kTemporaryMarker = ".tmp.";
constexpr const char* kLockFileName = "/.lock";
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLongestLockRetry = std::chrono::milliseconds(16);
constexpr mode_t kOthersAccess = 077;

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Only the owner's own entries are changed.
void takeOthersAccessOff(const std::string& path, const struct stat& info)
{
    if (info.st_uid != ::geteuid() || (info.st_mode & kOthersAccess) == 0)
        return;
    if (::chmod(path.c_str(), info.st_mode & 0700) != 0)
        throw FileError("The access of " + path + " could not be limited to its owner: " +
                        detail::errnoText(errno));
}

void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = temporaryWriter(entry->d_name);
        if (writer > 0 && processIsGone(writer))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Whether this process has already swept the folder (a killed writer's leftovers only need
// to be looked for once).
bool firstVisit(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> visited;
    std::lock_guard guard(lock);
    return visited.insert(folder).second;
}

} // namespace

std::string temporaryPathBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + std::string(kTemporaryMarker) + std::to_string(::getpid()) + "." +
           std::to_string(counter++);
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

pid_t temporaryWriter(std::string_view name)
{
    const auto lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos || !allDigits(name.substr(lastDot + 1)))
        return 0;
    const auto beforeCounter = name.substr(0, lastDot);
    const auto marker = beforeCounter.rfind(kTemporaryMarker);
    if (marker == std::string_view::npos || marker == 0)
        return 0;
    const auto pidText = beforeCounter.substr(marker + kTemporaryMarker.size());
    pid_t pid = 0;
    if (!allDigits(pidText) ||
        std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc())
        return 0;
    return pid;
}

void preparePrivateFolder(const std::string& folder)
{
    detail::makeFolders(folder, 0700);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        takeOthersAccessOff(folder, info);
    if (firstVisit(folder))
        removeStaleTemporaries(folder);
}

void mendPrivateFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        takeOthersAccessOff(path, info);
}

FolderLock::FolderLock(const std::string& folder)
{
    const std::string path = folder + kLockFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw FileError("The folder " + folder + " could not be locked: " + detail::errnoText(errno));
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto retry = std::chrono::milliseconds(1);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            throw FileError("The folder " + folder + " could not be locked: " +
                            (error == EWOULDBLOCK ? std::string("another program kept it locked")
                                                  : detail::errnoText(error)));
        }
        std::this_thread::sleep_for(retry);
        retry = std::min(retry * 2, kLongestLockRetry);
    }
}

FolderLock::~FolderLock()
{
    ::close(fd_);
}

} // namespace fp
