#pragma once
// Files replaced whole, and the temporary files that a killed writer leaves behind.
//
// A replacement is written to a temporary file beside its target, flushed, renamed over the
// target (or linked into place) and the folder flushed: a reader sees the old file or the new
// one, never a part of either.
//
// A temporary file names its writer's process: ".fphost-tmp-<pid>-<n>" beside its target.
// It is stale when no process has that id any more (a reused id only keeps the file until that
// process ends too).
#include "platform/errors.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fp {

// Whether a replacement is flushed to disk (a working file rebuilt from its source whenever it
// is used need not be).
enum class Durability { Flushed, Unflushed };

// One replacement of a file, under way while the object lives: what is not placed by then is
// removed. Every failure raises fp::ReplaceError.
class AtomicFile {
public:
    // Creates the temporary file beside `target`: with `mode` when given, else with the
    // target's permissions (the usual ones for a new file when there is no target yet).
    explicit AtomicFile(std::string target, std::optional<mode_t> mode = std::nullopt,
                        Durability durability = Durability::Flushed);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Puts the written file in the target's place, replacing what is there.
    void replaceTarget();
    // The same, once the written file is complete, only if `stillSo` holds when asked right
    // before: false (the target left as it is) when it does not.
    bool replaceTargetIf(const std::function<bool()>& stillSo);
    // Puts the written file in the target's place unless a file is there already; false (and
    // the target left as it is) when one was.
    bool createTarget();

private:
    void finishWriting();
    void place();
    void flushFolder() const;
    [[noreturn]] void fail(ReplaceError::Step step, int error) const;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    Durability durability_;
    bool placed_ = false;
};

// Replaces the file with `bytes`, flushed, keeping its permissions. Raises fp::FileError.
void writeFileBytesAtomic(const std::string& path, std::string_view bytes);
// A working file, rebuilt from its source whenever it is used: replaced the same way, mode
// 0600, not flushed to disk. Raises fp::FileError.
void writeWorkingFileBytes(const std::string& path, std::string_view bytes);

// A fresh temporary path beside `path`, naming this process as its writer.
std::string temporaryPathBeside(const std::string& path);
// True when no process with this id runs any more.
bool processIsGone(pid_t pid);
// The writer of a temporary file named as temporaryPathBeside names it; 0 for another name.
pid_t temporaryWriter(std::string_view name);
// A name made by temporaryPathBeside, by this process or another.
bool isTemporaryName(std::string_view name);
// A temporary file's name whose writer is gone.
bool isStaleTemporary(std::string_view name);

// Removes the stale temporary files of an open folder and gives the names of its subfolders
// (links not counted), for a caller that goes on down a tree.
std::vector<std::string> removeStaleTemporaries(int folderFd);

} // namespace fp
