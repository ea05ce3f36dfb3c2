#pragma once
// The per-user folders that hold protected or private data (the registry and secret key
// folder, the add-ins' working folders): mode 0700, their files 0600, and no temporary file
// left behind by a writer that was killed (platform/atomic_file.h names them).
#include <string>

namespace fp {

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
