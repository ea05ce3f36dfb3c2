#pragma once
// The unsaved edits of the open pages, kept in the per-user state folder so that a host that
// dies (killed, the power gone) loses nothing typed: one file a page, written whole, private.
//
// Each host holds an flock on a lock file of its own while it runs. A page file is named after
// its host; a host that starts takes over the page files of hosts whose lock is free (they are
// gone), by renaming them to its own names, so that two running hosts never take each other's.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fphost {

// A page's unsaved text as kept.
struct KeptPage {
    std::string web;  // the web's Url
    std::string path; // below the web's root
    std::string text; // UTF-8
    // A fingerprint of the page's bytes the edits were made on (pageFingerprint).
    std::string base;
};

// A kept page of a host that is gone, now this host's to offer.
struct OrphanPage {
    std::string file;
    KeptPage page;
};

struct Orphans {
    std::vector<OrphanPage> pages;
    // The files that could not be read; they were removed.
    std::vector<std::string> unreadable;
};

// Of a page's bytes, to tell whether the page changed since.
std::string pageFingerprint(std::string_view bytes);

class RecoveryFiles {
public:
    // $XDG_STATE_HOME/fphost/recovery.
    static std::string defaultFolder();

    // Makes the folder private (0700) and takes this host's lock. Raises fp::FileError.
    explicit RecoveryFiles(std::string folder = defaultFolder());
    // Lets the lock go; page files still kept stay for the next host.
    ~RecoveryFiles();
    RecoveryFiles(const RecoveryFiles&) = delete;
    RecoveryFiles& operator=(const RecoveryFiles&) = delete;

    // Writes the page's file whole (mode 0600), replacing the one kept before. Raises fp::Error.
    void keep(const KeptPage& page);
    // Removes the page's file, when there is one.
    void drop(const std::string& web, const std::string& path);
    // Takes over the page files of the hosts that are gone.
    Orphans takeOrphans();
    // Removes a file taken over.
    void discard(const OrphanPage& orphan);

    const std::string& folder() const { return folder_; }

private:
    std::string fileOf(const std::string& web, const std::string& path);
    std::string newFileName();
    void takeOrphansOf(const std::string& owner, Orphans& orphans);

    std::string folder_;
    std::string id_;
    int lockFd_ = -1;
    std::size_t files_ = 0;
    std::map<std::pair<std::string, std::string>, std::string> kept_; // (web, path) → file
};

} // namespace fphost
