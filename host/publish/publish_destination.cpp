/*
 * Gives a publish one interface to its destination, whether that is reached over WebDAV or is a
 * folder on disk. destinationAt picks the kind from the text it is given and refuses a folder that
 * is the web's own, lies inside it or holds it. Both kinds list their tree as paths below the root
 * with a tag for each file, and a later write takes that tag back so that a file changed in
 * between is not overwritten. Two failures have types of their own: ChangedThere concerns a single
 * file, while DestinationGone means that going on is pointless.
 */
#include "host/publish/publish_destination.h"

#include "host/publish/publish_record.h"
#include "host/webs/web_disk.h"
#include "host/webs/web_names.h"
#include "host/webs/web_server.h"
#include "host/webs/webdav.h"
#include "platform/atomic_file.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fphost::publish {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInsideTheWeb = "A web cannot be published into its own folder: choose a destination outside ";
constexpr const char* kChangedSincePlanned = " cannot be written: it was changed there since the publish was planned.";
constexpr const char* kAroundTheWeb = "A web cannot be published into a folder that holds it: ";

// ---- A web on a server --------------------------------------------------------------------

class ServerDestination final : public Destination {
public:
    explicit ServerDestination(const std::string& to) : given_(to), root_(dav::folderAddress(fp::http::parseAddress(to))) {}

    std::string name() const override { return given_; }
    std::string key() const override
    {
        std::string text = root_.text();
        // A loop, not a single cut, so that addresses differing only in how many slashes end them
        // share one publish record.
        while (text.ends_with('/'))
            text.pop_back();
        return text;
    }

    DestinationListing list() override
    {
        DestinationListing listing;
        guarded([&] { listFolder("", listing); });
        return listing;
    }

    std::string readDigest(const std::string& path) override
    {
        return guarded([&] { return digestOf(dav::get(address(path, false)).bytes); });
    }

    void makeFolder(const std::string& path) override
    {
        guarded([&] { dav::makeFolder(address(path, true)); });
    }

    void write(const std::string& path, std::string bytes, WriteWhen when, const std::string& tag) override
    {
        // ConditionFailed is translated inside the guarded call and becomes ChangedThere, which
        // costs the run one file; NoAnswer becomes DestinationGone, which ends the run.
        guarded([&] {
            try {
                const dav::Address file = address(path, false);
                if (when == WriteWhen::Absent)
                    dav::put(file, std::move(bytes), dav::PutWhen::Absent);
                else if (dav::isWeak(tag))
                    replaceUnderLock(file, std::move(bytes), tag);
                else
                    dav::put(file, std::move(bytes), dav::PutWhen::Unchanged, tag);
            } catch (const dav::ConditionFailed& e) {
                throw ChangedThere(e.what());
            }
        });
    }

    std::map<std::string, std::string> tagsIn(const std::string& path) override
    {
        return guarded([&] { return dav::list(address(path, true)).tags; });
    }

    void remove(const std::string& path, bool folder) override
    {
        guarded([&] { dav::remove(address(path, folder)); });
    }

private:
    // Apache gives a weak tag to a file changed within the last second, and If-Match never
    // matches a weak tag: the tag is checked under the file's write lock instead (or, on a server
    // that does not lock, just before the write).
    static void replaceUnderLock(const dav::Address& file, std::string bytes, const std::string& tag)
    {
        const auto token = dav::lock(file, true);
        try {
            // The tag is asked for again once the lock has been requested. sameTag ignores the
            // weak mark, so a listed W/"t1" still matches if the server now gives "t1".
            if (!sameTag(dav::currentEtag(file, dav::Purpose::Save), tag))
                throw ChangedThere("The file " + file.text() + kChangedSincePlanned);
            // The condition was checked just above, so the put carries none. When the server gave
            // no lock, the token passed is an empty string.
            dav::put(file, std::move(bytes), dav::PutWhen::Always, {}, token.value_or(std::string()));
        } catch (...) {
            // A failed check or put must not leave the file locked, so the lock is given back
            // before the exception goes on.
            if (token)
                dav::unlock(file, *token);
            throw;
        }
        if (token)
            dav::unlock(file, *token);
    }

    // Runs one piece of server work and turns a missing answer into DestinationGone. The return
    // type follows the call, void included, so listings, digests and writes can all pass through
    // it; other exceptions leave unchanged.
    template <typename Call>
    auto guarded(Call call) -> decltype(call())
    {
        try {
            return call();
        } catch (const dav::NoAnswer& e) {
            throw DestinationGone(e.what());
        }
    }

    // Walks down from the root one segment at a time: "news/old/a.htm" goes through the folders
    // news and old, then to a.htm, where `folder` decides how the last segment is addressed. The
    // path has no leading '/', and "" stands for the root itself.
    dav::Address address(const std::string& path, bool folder) const
    {
        if (path.empty())
            return root_;
        dav::Address at = root_;
        std::string rest = path;
        for (auto slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
            at = dav::childAddress(at, rest.substr(0, slash), true);
            rest = rest.substr(slash + 1);
        }
        return dav::childAddress(at, rest, folder);
    }

    void listFolder(const std::string& path, DestinationListing& out)
    {
        // The root is asked for with listIfThere because a first publish may still have to make
        // it. Folders below it were just named by their parent's listing, so they are listed
        // outright.
        const auto listing = path.empty() ? dav::listIfThere(root_) : std::optional(dav::list(address(path, true)));
        if (!listing) {
            out.rootThere = false;
            return;
        }
        for (const auto& file : listing->files) {
            // A file listed without a tag gets "", which sameTag does not accept as a match, so
            // planning compares its bytes instead.
            const auto tag = listing->tags.find(file);
            out.files[joinRelative(path, file)] = tag == listing->tags.end() ? std::string() : tag->second;
        }
        for (const auto& folder : listing->folders) {
            out.folders.push_back(joinRelative(path, folder));
            listFolder(joinRelative(path, folder), out);
        }
    }

    std::string given_;
    dav::Address root_;
};

// ---- Another folder -----------------------------------------------------------------------

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The stream to test is `in`: inserting an empty file's buffer sets the fail bit on `bytes`,
    // so an empty file passes here and gives an empty string.
    if (!in)
        throw fp::HostError("The file " + file.string() + " cannot be read: " + std::strerror(errno) + ".");
    return bytes.str();
}

// Size and modification time to the nanosecond: what a folder tells of a file's content.
std::string folderTag(const fs::path& file)
{
    // lstat describes a link itself, not its target. A file of 120 bytes changed 5 ns after second
    // 1700000000 gives "120:1700000000.5"; the nanoseconds are not padded, which is enough for
    // tags that are compared only for equality.
    struct stat about {};
    // In write, this empty tag differs from the planned size and time, so a file deleted since the
    // plan is reported as changed.
    if (::lstat(file.c_str(), &about) != 0)
        return {};
    return std::to_string(about.st_size) + ":" + std::to_string(about.st_mtim.tv_sec) + "." +
           std::to_string(about.st_mtim.tv_nsec);
}

// Raises no DestinationGone: a failure here belongs to one path, and a run goes on with the next.
class FolderDestination final : public Destination {
public:
    FolderDestination(std::string given, fs::path root) : given_(std::move(given)), root_(std::move(root)) {}

    std::string name() const override { return given_; }
    std::string key() const override { return root_.string(); }

    DestinationListing list() override
    {
        DestinationListing listing;
        std::error_code error;
        // A root that is missing, or is not a directory, is reported as not there instead of as an
        // error, so that the run makes it first.
        if (!fs::is_directory(root_, error)) {
            listing.rootThere = false;
            return listing;
        }
        readable([&] { listFolder("", listing); });
        return listing;
    }

    std::string readDigest(const std::string& path) override { return digestOf(readFile(root_ / path)); }

    void makeFolder(const std::string& path) override
    {
        std::error_code error;
        // The root may be a new folder in a folder that is not there yet either.
        const bool made = path.empty() ? fs::create_directories(root_, error) : fs::create_directory(root_ / path, error);
        // False without an error means that the folder already existed, which is no failure.
        if (!made && error)
            throw fp::HostError("The folder " + (root_ / path).string() + " cannot be created: " + error.message() +
                                ".");
    }

    void write(const std::string& path, std::string bytes, WriteWhen when, const std::string& tag) override
    {
        const fs::path target = root_ / path;
        try {
            fp::AtomicFile file(target.string());
            // The bytes go to the atomic file before the target is checked, so a change made there
            // during this writing is still noticed.
            file.write(bytes);
            if (when == WriteWhen::Absent) {
                // Creating fails when the name is taken, so a file that appeared since the plan is
                // kept.
                if (!file.createTarget())
                    throw ChangedThere("The file " + target.string() + " cannot be written: a file of that name is already there.");
                return;
            }
            if (folderTag(target) != tag)
                throw ChangedThere("The file " + target.string() + kChangedSincePlanned);
            file.replaceTarget();
        } catch (const fp::FileError& e) {
            throw fp::HostError(e.what());
        }
    }

    std::map<std::string, std::string> tagsIn(const std::string& path) override
    {
        std::map<std::string, std::string> tags;
        readable([&] {
            for (const auto& entry : fs::directory_iterator(root_ / path))
                if (entry.is_regular_file() && !entry.is_symlink())
                    tags[entry.path().filename().string()] = folderTag(entry.path());
        });
        return tags;
    }

    void remove(const std::string& path, bool) override
    {
        std::error_code error;
        // Takes a single file or a whole tree alike, so the folder flag is not needed. A path that
        // is already gone is not an error.
        fs::remove_all(root_ / path, error);
        if (error)
            throw fp::HostError("The " + (root_ / path).string() + " cannot be deleted: " + error.message() + ".");
    }

private:
    // Directory iteration throws filesystem_error both on opening a folder and on stepping through
    // it; this turns either into a HostError naming the folder.
    template <typename Reading>
    void readable(Reading reading) const
    {
        try {
            reading();
        } catch (const fs::filesystem_error& e) {
            throw fp::HostError("The folder " + e.path1().string() + " cannot be read: " + e.code().message() + ".");
        }
    }

    void listFolder(const std::string& path, DestinationListing& out)
    {
        for (const auto& entry : fs::directory_iterator(root_ / path)) {
            const std::string name = entry.path().filename().string();
            // Skipping links keeps the walk inside the root and free of loops. Temporary names are
            // skipped so that they are not planned as extra files.
            if (entry.is_symlink() || fp::isTemporaryName(name))
                continue;
            if (entry.is_directory()) {
                out.folders.push_back(joinRelative(path, name));
                listFolder(joinRelative(path, name), out);
            } else if (entry.is_regular_file()) {
                out.files[joinRelative(path, name)] = folderTag(entry.path());
            }
        }
    }

    std::string given_;
    fs::path root_;
};

// Compares whole path components, so /home/u/web2 is not inside /home/u/web, although the text
// begins alike. A folder counts as inside itself. Both paths must already be canonical.
bool isInside(const fs::path& folder, const fs::path& outer)
{
    auto inner = folder.begin();
    for (auto part = outer.begin(); part != outer.end(); ++part, ++inner)
        if (inner == folder.end() || *inner != *part)
            return false;
    return true;
}

} // namespace

std::unique_ptr<Destination> destinationAt(const std::string& to, const std::string& webFolder)
{
    if (isServerAddress(to))
        return std::make_unique<ServerDestination>(to);
    const std::string meant = locationAsMeant(to, QDir::homePath().toStdString(), QDir::homePath().toStdString());
    const std::string path = meant.rfind(kFileUrlPrefix, 0) == 0 ? meant.substr(std::strlen(kFileUrlPrefix)) : meant;
    std::error_code error;
    // weakly_canonical resolves links and ".." in the part that exists and accepts a missing rest,
    // so a new folder can be named and the checks below compare real locations.
    const fs::path folder = fs::weakly_canonical(path, error);
    const fs::path web = fs::weakly_canonical(webFolder, error);
    if (error)
        throw fp::HostError("The folder " + path + " cannot be published to: " + error.message() + ".");
    // Also catches the web's own folder, since equal paths count as inside. Copies put there could
    // be read as part of the web at the next publish.
    if (isInside(folder, web))
        throw fp::HostError(kInsideTheWeb + web.string() + ".");
    // For a web in /home/u/web published to /home/u, the listing would hold "web" as an extra
    // folder, and deleting extras would remove the web itself.
    if (isInside(web, folder))
        throw fp::HostError(kAroundTheWeb + folder.string() + ".");
    return std::make_unique<FolderDestination>(to, folder);
}

} // namespace fphost::publish
