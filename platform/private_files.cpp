/*
 * Keeps a folder and its files closed to group and others, clears out what killed writers left
 * behind, and lets processes take turns through a lock file. Preparing a folder runs in a fixed
 * order: create it, narrow its mode, then sweep it, the sweep just once per folder path in a
 * process. Mending a single file goes through the same narrowing step. The lock does not create
 * its folder, so that must exist first.
 */
#include "platform/private_files.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fd_io.h"
#include "platform/fs_util.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fp {

namespace {

constexpr const char* kLockFileName = "/.lock";
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLongestLockRetry = std::chrono::milliseconds(16);
constexpr mode_t kOthersAccess = 077;

// Only the owner's own entries are changed.
void takeOthersAccessOff(const std::string& path, const struct stat& info)
{
    if (info.st_uid != ::geteuid() || (info.st_mode & kOthersAccess) == 0)
        return;
    // The old mode is masked, not replaced, so owner bits are never added: 0755 becomes 0700,
    // while 0500 shares no bit with 077 and has already returned above.
    if (::chmod(path.c_str(), info.st_mode & 0700) != 0)
        throw FileError("The access of " + path + " could not be limited to its owner: " +
                        detail::errnoText(errno));
}

void sweepFolder(const std::string& folder)
{
    // A folder that cannot be opened is left unswept, without an error.
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        removeStaleTemporaries(fd.get());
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

void preparePrivateFolder(const std::string& folder)
{
    detail::makeFolders(folder, 0700);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        takeOthersAccessOff(folder, info);
    if (firstVisit(folder))
        sweepFolder(folder);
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
        // Saved at once, because the calls that follow may overwrite errno before the message is
        // built.
        const int error = errno;
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here.
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            throw FileError("The folder " + folder + " could not be locked: " +
                            (error == EWOULDBLOCK ? std::string("another program kept it locked")
                                                  : detail::errnoText(error)));
        }
        std::this_thread::sleep_for(retry);
        // The pauses run 1, 2, 4, 8, 16, 16 ms and so on: a short hold is noticed quickly, a long
        // one is not polled hard.
        retry = std::min(retry * 2, kLongestLockRetry);
    }
}

FolderLock::~FolderLock()
{
    ::close(fd_);
}

} // namespace fp
