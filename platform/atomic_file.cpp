/*
 * Writes new content to a temporary beside the target, then moves it into place in one step. The
 * constructor opens the temporary, write() appends to it, and a placing method closes it first, so
 * an object takes no more bytes after that and places at most once. The destructor also covers the
 * ways out by exception. The free functions build and parse the temporary names, so that a sweep
 * of a folder can tell from the process id in a name whether its writer still runs.
 */
#include "platform/atomic_file.h"

#include "platform/fd_io.h"
#include "platform/folder_entries.h"
#include "platform/fs_util.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fp {

namespace {

// A hidden name no author's file is likely to have: a web's folders hold the author's files too.
constexpr std::string_view kTemporaryPrefix = ".fphost-tmp-";
constexpr mode_t kNewFileMode = 0666;

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The permissions of the file at `path`, when there is one.
std::optional<mode_t> existingMode(const std::string& path)
{
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return std::nullopt;
    return target.st_mode & 07777;
}

// Some file systems leave d_type unknown, so the entry is then looked up without following links.
// A link comes out of that as DT_UNKNOWN, which the sweep takes neither for a subfolder nor for a
// file to remove.
unsigned char typeOf(int folderFd, const dirent64& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat info {};
    if (::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
}

} // namespace

AtomicFile::AtomicFile(std::string target, std::optional<mode_t> mode, Durability durability)
    : target_(std::move(target)), durability_(durability)
{
    const auto permissions = mode ? mode : existingMode(target_);
    for (;;) {
        temporary_ = temporaryPathBeside(target_);
        // O_EXCL makes the open fail on a name already in use, and the loop then tries the next
        // counter value.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.value_or(kNewFileMode));
        if (fd_ >= 0)
            break;
        if (errno != EEXIST)
            fail(ReplaceError::Step::Create, errno);
    }
    // The umask cuts the mode given to open, so known permissions are set again here: 0640 under a
    // umask of 077 would otherwise end as 0600.
    if (permissions)
        ::fchmod(fd_, *permissions);
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!placed_)
        ::unlink(temporary_.c_str());
}

void AtomicFile::write(std::string_view bytes)
{
    if (!writeAll(fd_, bytes))
        fail(ReplaceError::Step::Write, errno);
}

void AtomicFile::replaceTarget()
{
    finishWriting();
    place();
}

bool AtomicFile::replaceTargetIf(const std::function<bool()>& stillSo)
{
    finishWriting();
    if (!stillSo())
        return false;
    place();
    return true;
}

void AtomicFile::place()
{
    // rename cannot cross file systems, which is one reason the temporary lies in the target's own
    // folder.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(ReplaceError::Step::Place, errno);
    placed_ = true;
    flushFolder();
}

bool AtomicFile::createTarget()
{
    finishWriting();
    // link fails with EEXIST where rename would replace the file. placed_ stays false even on
    // success, so the destructor removes the temporary name while the target name keeps the data.
    const bool linked = ::link(temporary_.c_str(), target_.c_str()) == 0;
    if (!linked && errno != EEXIST)
        fail(ReplaceError::Step::Place, errno);
    flushFolder();
    return linked;
}

void AtomicFile::finishWriting()
{
    if (durability_ == Durability::Flushed && ::fsync(fd_) != 0)
        fail(ReplaceError::Step::Write, errno);
    // fd_ is cleared before the close, so the destructor does not close the same number again when
    // close reports an error.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        fail(ReplaceError::Step::Write, errno);
}

void AtomicFile::flushFolder() const
{
    if (durability_ == Durability::Unflushed)
        return;
    const FileDescriptor folder(::open(detail::folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

void AtomicFile::fail(ReplaceError::Step step, int error) const
{
    throw ReplaceError("The file " + target_ + " could not be written: " + detail::errnoText(error), step, error);
}

void writeFileBytesAtomic(const std::string& path, std::string_view bytes)
{
    AtomicFile file(path);
    file.write(bytes);
    file.replaceTarget();
}

void writeWorkingFileBytes(const std::string& path, std::string_view bytes)
{
    AtomicFile file(path, 0600, Durability::Unflushed);
    file.write(bytes);
    file.replaceTarget();
}

std::string temporaryPathBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool processIsGone(pid_t pid)
{
    // Signal 0 sends nothing and just checks the id. EPERM means that a process is there but may
    // not be signalled, so ESRCH alone counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

pid_t temporaryWriter(std::string_view name)
{
    // ".fphost-tmp-<pid>-<rest>": the rest is a counter, or an earlier host's random letters.
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix)
        return 0;
    const auto afterPrefix = name.substr(kTemporaryPrefix.size());
    const auto dash = afterPrefix.find('-');
    if (dash == std::string_view::npos || dash + 1 == afterPrefix.size())
        return 0;
    const auto pidText = afterPrefix.substr(0, dash);
    pid_t pid = 0;
    // from_chars stops at the first non-digit without an error, so "12x" would pass as 12 but for
    // allDigits. An id too large for pid_t gives an error and so 0.
    if (!allDigits(pidText) ||
        std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc())
        return 0;
    return pid;
}

bool isTemporaryName(std::string_view name)
{
    return temporaryWriter(name) != 0;
}

bool isStaleTemporary(std::string_view name)
{
    const pid_t writer = temporaryWriter(name);
    return writer > 0 && processIsGone(writer);
}

std::vector<std::string> removeStaleTemporaries(int folderFd)
{
    std::vector<std::string> subfolders;
    std::vector<std::string> stale;
    FolderEntries entries(folderFd);
    while (const dirent64* entry = entries.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const unsigned char type = typeOf(folderFd, *entry);
        if (type == DT_DIR)
            subfolders.emplace_back(name);
        else if (type == DT_REG && isStaleTemporary(name))
            stale.emplace_back(name);
    }
    // The names are removed after the listing ends, so the folder does not change while it is
    // being read.
    for (const auto& name : stale)
        ::unlinkat(folderFd, name.c_str(), 0);
    return subfolders;
}

} // namespace fp
