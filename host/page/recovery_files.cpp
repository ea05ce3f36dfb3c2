/*
 * Stores the unsaved text of each kept page as JSON in `<id>.<number>.page`, beside an `<id>.lock`
 * file that stays flocked for the object's lifetime. keep and drop work through kept_, while
 * takeOrphans tests the lock of each other owner found in the folder and renames the pages of
 * those that are gone to this host's id. The folder lock covers both the making of a lock file and
 * the scan, so the two cannot interleave.
 */
#include "host/page/recovery_files.h"

#include "platform/ansi.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "platform/private_files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fphost {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kPageSuffix = ".page";
constexpr mode_t kPrivateFile = 0600;

// Ids hold no dot, so the part before the first one is the id: `host-12-99.3.page` gives
// `host-12-99`.
std::string ownerOf(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int openLock(const std::string& path, int flags)
{
    // flock belongs to the open file, so without O_CLOEXEC a program started from this process
    // would inherit the descriptor and could keep the lock held.
    return ::open(path.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
}

KeptPage readKept(const std::string& file)
{
    // Bad JSON, an absent key or a value that is no string throws; takeOrphansOf counts on that to
    // sort out unreadable files.
    const json kept = json::parse(fp::readFileBytes(file));
    return {kept.at("web").get<std::string>(), kept.at("path").get<std::string>(), kept.at("text").get<std::string>(),
            kept.at("base").get<std::string>()};
}

} // namespace

std::string pageFingerprint(std::string_view bytes)
{
    // FNV-1a: the same on every run and build, and enough to tell a changed page.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3ULL;
    char text[40];
    std::snprintf(text, sizeof text, "%zu-%016llx", bytes.size(), static_cast<unsigned long long>(hash));
    return text;
}

std::string RecoveryFiles::defaultFolder()
{
    return fp::stateHome() + "/fphost/recovery";
}

RecoveryFiles::RecoveryFiles(std::string folder) : folder_(std::move(folder))
{
    fp::preparePrivateFolder(folder_);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time sets this host apart from a dead one whose process id was given out again.
    id_ = "host-" + std::to_string(::getpid()) + "-" +
          std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Made and locked under the folder's lock: a host looking for orphans meanwhile never finds
    // this lock file free.
    const fp::FolderLock scanning(folder_);
    const std::string lock = folder_ + "/" + id_ + kLockSuffix;
    lockFd_ = openLock(lock, O_CREAT | O_EXCL);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
        throw fp::FileError("The recovery folder " + folder_ + " cannot be used: " + std::strerror(errno) + ".");
}

RecoveryFiles::~RecoveryFiles()
{
    ::unlink((folder_ + "/" + id_ + kLockSuffix).c_str());
    ::close(lockFd_);
}

std::string RecoveryFiles::newFileName()
{
    // Kept and taken-over pages draw on one counter, so a rename in takeOrphansOf cannot land on a
    // page this host keeps.
    return folder_ + "/" + id_ + "." + std::to_string(++files_) + kPageSuffix;
}

std::string RecoveryFiles::fileOf(const std::string& web, const std::string& path)
{
    // A new key gets an empty string, which stands for no name yet; later calls reuse the name, so
    // a page keeps one file.
    auto& file = kept_[{web, path}];
    if (file.empty())
        file = newFileName();
    return file;
}

void RecoveryFiles::keep(const KeptPage& page)
{
    const json kept = {{"web", page.web}, {"path", page.path}, {"text", page.text}, {"base", page.base}};
    fp::AtomicFile file(fileOf(page.web, page.path), kPrivateFile);
    // Bytes that are not UTF-8 are written as U+FFFD; by default dump would throw on them and the
    // page would go unkept.
    file.write(kept.dump(-1, ' ', false, json::error_handler_t::replace));
    file.replaceTarget();
}

void RecoveryFiles::drop(const std::string& web, const std::string& path)
{
    const auto kept = kept_.find({web, path});
    if (kept == kept_.end())
        return;
    ::unlink(kept->second.c_str());
    kept_.erase(kept);
}

Orphans RecoveryFiles::takeOrphans()
{
    const fp::FolderLock scanning(folder_);
    std::set<std::string> owners;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string owner = ownerOf(name);
        if (!owner.empty() && owner != id_ && (endsWith(name, kPageSuffix) || endsWith(name, kLockSuffix)))
            owners.insert(owner);
    }
    Orphans orphans;
    for (const auto& owner : owners)
        takeOrphansOf(owner, orphans);
    return orphans;
}

void RecoveryFiles::takeOrphansOf(const std::string& owner, Orphans& orphans)
{
    const std::string lock = folder_ + "/" + owner + kLockSuffix;
    // Without O_CREAT a missing lock file gives -1, and the owner is then taken for gone.
    const int fd = openLock(lock, 0);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // its host runs
        return;
    }
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (ownerOf(name) == owner && endsWith(name, kPageSuffix))
            files.push_back(entry.path().string());
    }
    // In the order the host kept them: by the number in the name.
    std::sort(files.begin(), files.end(),
              [](const std::string& a, const std::string& b) { return std::pair(a.size(), a) < std::pair(b.size(), b); });
    // Length is compared before text, so `.2.page` comes ahead of `.10.page`, which plain text
    // order would reverse.
    for (const auto& old : files) {
        const std::string mine = newFileName();
        if (::rename(old.c_str(), mine.c_str()) != 0)
            continue; // gone: its host ended after all, and dropped it
        // The file already bears this host's id here, so should this host die before discard, a
        // later one finds it as an orphan.
        try {
            orphans.pages.push_back({mine, readKept(mine)});
        } catch (const std::exception&) {
            ::unlink(mine.c_str());
            orphans.unreadable.push_back(old);
        }
    }
    if (fd >= 0) {
        ::unlink(lock.c_str());
        ::close(fd);
    }
}

void RecoveryFiles::discard(const OrphanPage& orphan)
{
    ::unlink(orphan.file.c_str());
}

} // namespace fphost
