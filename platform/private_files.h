#pragma once
// The per-user folders that hold protected or private data (the registry and secret key
// folder, the add-ins' working folders): mode 0700, their files 0600, and no temporary file
// left behind by a writer that was killed.
//
// A temporary file names its writer's process: "<target>.tmp.<pid>.<n>" beside its target.
// Its writer is gone when no process has that id (a reused id only keeps the file until that
// process ends too).
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fp {

// A fresh temporary path beside `path`, naming this process as its writer.
std::string temporaryPathBeside(const std::string& path);

// True when no process with this id runs any more.
bool processIsGone(pid_t pid);
// The writer of a temporary file named as temporaryPathBeside names it; 0 for another name.
pid_t temporaryWriter(std::string_view name);

// Creates the folder (and its parents) with mode 0700 and takes group and other access off
// it when it has them. The first time in a process for a folder, also removes the temporary
// files in it whose writer is gone. Raises fp::FileError.
void preparePrivateFolder(const std::string& folder);
// Takes group and other access off an existing file (a missing file is left missing); a
// symbolic link is left alone. Raises fp::FileError when the mode cannot be changed.
void mendPrivateFile(const std::string& path);

// An exclusive lock on a private folder among the processes of its user, held while the
// object lives: an flock on the file ".lock" in the folder, which the kernel releases when
// the holder ends, however it ends. Waits a few seconds for another holder, then raises
// fp::FileError.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

} // namespace fp
