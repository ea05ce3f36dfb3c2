#pragma once
// Webs on disk: a folder opened as a web. Every listing is read from the disk at each call.
//
// Listing order: in each folder the subfolders come first, then the files, each group in
// byte-wise order of the names (so "B.htm" before "a.htm"). Hidden entries (dotfiles) are
// listed; temporary files (named as platform/atomic_file.h names them) are not. A symbolic
// link is followed only when it leads to an entry inside the web and, for a folder, not back
// into one of the folders it is listed under. Walks are bounded as every walk is (host/walk_guard.h): folders deeper
// than kMaxWalkDepth below the root are not listed.
#include "host/webs/host_web.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

namespace fphost {

// How the address of a web on disk starts.
inline constexpr const char* kFileUrlPrefix = "file://";

// kFileUrlPrefix followed by the absolute folder path.
std::string diskWebUrl(const std::filesystem::path& folder);

// The real paths of the folders a walk came down, from the web's root to the folder listed.
using WalkChain = std::vector<std::filesystem::path>;

struct FolderListing {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Lists the last folder of `chain` (the real paths from the web's root down to and including
// it), each folder once, by its directory entries. Raises fp::HostError when the folder
// cannot be read; a subfolder that cannot be opened (no right to, or gone) lists empty.
FolderListing listWebFolder(const std::filesystem::path& webRoot, const WalkChain& chain);

// A location as a shell user means it: "~" and "~/x" in `home`, a relative folder in `base`; an
// absolute folder and an address (http://, https://, file://) as given.
std::string locationAsMeant(const std::string& location, const std::filesystem::path& home,
                            const std::filesystem::path& base);

// Opens an existing folder as a web (removing the temporary files that killed hosts left in
// it); raises fp::HostError when it is missing, not a folder
// or unreadable.
std::shared_ptr<HostWeb> openDiskWeb(const std::string& folder);

// Raises fp::HostError unless a new web can be made at the folder: an absolute path, missing or empty.
void checkNewDiskWeb(const std::string& folder);
// Makes a new web there (checked as checkNewDiskWeb checks): the folder and a starter page.
void createDiskWeb(const std::string& folder, const std::string& starterName, const std::string& starterPage);

// The file of the page at `relative` ("news/today.htm") below the web's folder. Raises
// fp::HostError for a path that is empty, absolute, climbs out of the web (also through a
// symbolic link), or names no regular file.
std::filesystem::path pageFile(const std::filesystem::path& webFolder, const std::string& relative);

// Copies `source` to `target` as an fp::AtomicFile; raises fp::HostError.
void copyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target);
// Writes `bytes` to `target` the same way.
void writeFileAtomic(const std::filesystem::path& target, std::string_view bytes);
// The same unless, right before it is replaced, the target no longer holds `expected` (or is
// gone): false then, and the target is left as it is. A folder in its place fails the write.
bool writeFileAtomicIfHolding(const std::filesystem::path& target, std::string_view expected,
                              std::string_view bytes);

} // namespace fphost
