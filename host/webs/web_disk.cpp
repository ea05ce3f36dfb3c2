#include "host/webs/web_disk.h"

#include "host/webs/walk_guard.h"
#include "host/webs/web_folder.h"
#include "host/webs/web_names.h"
#include "platform/ansi.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fd_io.h"
#include "platform/folder_entries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fphost {

namespace {

bool isInside(const fs::path& root, const fs::path& candidate)
{
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c)
        if (c == candidate.end() || *r != *c)
            return false;
    return true;
}

// A name that can stand for one entry of a folder and is not a temporary file's.
// The host's temporary files are no entries of a web.
bool isDiskEntryName(const std::string& name)
{
    return isEntryName(name) && !fp::isTemporaryName(name);
}

// Temporary files of a host that was killed while writing, in every real folder of the web as
// deep as a walk goes (links are not followed: a linked folder inside the web is reached as
// itself). Each folder is opened from its parent.
void removeStaleHostTempFiles(int folderFd, std::size_t depth)
{
    const auto subfolders = fp::removeStaleTemporaries(folderFd);
    if (depth == kMaxWalkDepth)
        return;
    for (const auto& name : subfolders) {
        const fp::FileDescriptor subfolder(
            ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (subfolder.get() >= 0)
            removeStaleHostTempFiles(subfolder.get(), depth + 1);
    }
}

void removeStaleHostTempFiles(const fs::path& root)
{
    const fp::FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        removeStaleHostTempFiles(folder.get(), 0);
}

// What an entry of a folder counts as once its link (if any) is judged.
enum class EntryKind { Skipped, Folder, File };

EntryKind kindOfMode(mode_t mode)
{
    return S_ISDIR(mode) ? EntryKind::Folder : S_ISREG(mode) ? EntryKind::File : EntryKind::Skipped;
}

// A link counts as what it leads to when that is inside the web; a folder link also only
// when it does not lead back into a folder of the chain.
EntryKind judgeLink(const fs::path& webRoot, const WalkChain& chain, const fs::path& link)
{
    std::error_code ec;
    const fs::path real = fs::canonical(link, ec);
    if (ec || !isInside(webRoot, real))
        return EntryKind::Skipped;
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0)
        return EntryKind::Skipped;
    const EntryKind kind = kindOfMode(info.st_mode);
    if (kind == EntryKind::Folder && !mayEnter(chain, real))
        return EntryKind::Skipped;
    return kind;
}

// The entry's type comes with the listing where the file system gives it; otherwise, and
// for a link, it costs a stat.
// A folder that is no link, left out where the walk may not go down.
EntryKind judgePlainFolder(const WalkChain& chain, const char* name)
{
    return mayEnter(chain, chain.back() / name) ? EntryKind::Folder : EntryKind::Skipped;
}

// An entry whose type the listing did not give, or that is looked up alone: `info` is its
// lstat.
EntryKind judgeStatus(const fs::path& webRoot, const WalkChain& chain, const struct stat& info,
                      const char* name)
{
    if (S_ISLNK(info.st_mode))
        return judgeLink(webRoot, chain, chain.back() / name);
    return S_ISDIR(info.st_mode) ? judgePlainFolder(chain, name) : kindOfMode(info.st_mode);
}

// The entry's type comes with the listing where the file system gives it; otherwise, and
// for a link, it costs a stat.
EntryKind judgeEntry(const fs::path& webRoot, const WalkChain& chain, int folderFd,
                     const dirent64& entry)
{
    switch (entry.d_type) {
    case DT_DIR: return judgePlainFolder(chain, entry.d_name);
    case DT_REG: return EntryKind::File;
    case DT_LNK: return judgeLink(webRoot, chain, chain.back() / entry.d_name);
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Skipped;
        return judgeStatus(webRoot, chain, info, entry.d_name);
    }
    default: return EntryKind::Skipped;
    }
}

// A folder as it is however it is reached: its device and inode.
struct DiskFolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const DiskFolderId&) const = default;
};

struct DiskFolderIdHash {
    std::size_t operator()(const DiskFolderId& id) const
    {
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

using DiskWalk = Walk<DiskFolderId, DiskFolderIdHash>;

// The folder at `path` (a link followed); nullopt when it cannot be looked at.
std::optional<DiskFolderId> folderIdOf(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return DiskFolderId{info.st_dev, info.st_ino};
}

class DiskWebData {
public:
    DiskWebData(std::string url, fs::path root) : url(std::move(url)), root(std::move(root)) {}
    const std::string url;
    const fs::path root;
    const std::shared_ptr<WebWrites> writes = std::make_shared<WebWrites>();
};

class DiskFolder;

// A file's address is made only when asked for: a walk of the web reads names alone.
class DiskFile : public fp::WebFile, public ConditionalWrite {
public:
    DiskFile(std::shared_ptr<const DiskFolder> folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name))
    {
    }
    std::string Name() const override { return name_; }
    std::string Url() const override;
    std::string ReadBytes() const override;
    void WriteBytes(const std::string& bytes) override;
    bool WriteBytesIfHolding(const std::string& expected, const std::string& bytes) override;

private:
    std::shared_ptr<const DiskFolder> folder_;
    std::string name_;
};

// Where a folder object stands: its walk, and its place in it.
struct DiskWalkPlace {
    std::shared_ptr<DiskWalk> walk;
    DiskFolderId id;
    WalkChain chain;
};

// A folder's listing as its walk gives it.
struct GivenListing {
    FolderListing listing;
    std::vector<DiskFolderId> folderIds; // of listing.folders
    bool cut = false;
};

class DiskFolder : public HostFolder {
public:
    DiskFolder(std::shared_ptr<const DiskWebData> web, std::string relative, DiskWalkPlace place)
        : HostFolder(web->url, std::move(relative), web->writes), web_(std::move(web)), place_(std::move(place))
    {
    }

    fp::FolderContents Contents() const override
    {
        auto given = givenListing();
        fp::FolderContents contents;
        contents.folders.reserve(given.listing.folders.size());
        for (std::size_t i = 0; i < given.listing.folders.size(); ++i)
            contents.folders.push_back(child(given.listing.folders[i], given.folderIds[i]));
        contents.files.reserve(given.listing.files.size());
        for (auto& name : given.listing.files)
            contents.files.push_back(file(name));
        contents.cut = given.cut;
        return contents;
    }

    std::shared_ptr<fp::WebFolder> child(const std::string& name) const override
    {
        const fs::path real = realEntry(name);
        return child(name, folderIdOf(real).value_or(DiskFolderId{}));
    }

    std::shared_ptr<fp::WebFile> file(const std::string& name) const override
    {
        return std::make_shared<DiskFile>(std::static_pointer_cast<const DiskFolder>(shared_from_this()), name);
    }

    bool holdsFolder(const std::string& name) const override
    {
        const auto names = listing().folders;
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    bool makeFolder(const std::string& name) const override
    {
        checkFolderName(name, isDiskEntryName);
        if (holdsFolder(name))
            return false;
        std::error_code ec;
        if (!fs::create_directory(realPath() / name, ec) || ec)
            throw fp::HostError("The folder \"" + name + "\" cannot be created in " + Url() +
                                (ec ? ": " + ec.message() : ": a file has that name") + ".");
        return true;
    }

    // The one entry of that name, judged as the listing judges it.
    std::shared_ptr<fp::WebFile> findFile(const std::string& name) const override
    {
        if (!isDiskEntryName(name))
            return nullptr;
        struct stat info {};
        if (::lstat((realPath() / name).c_str(), &info) != 0) {
            if (errno == ENOENT)
                return nullptr;
            throw fp::HostError("The folder " + realPath().string() + " cannot be read: " +
                                std::strerror(errno) + ".");
        }
        if (judgeStatus(web_->root, place_.chain, info, name.c_str()) != EntryKind::File)
            return nullptr;
        return file(name);
    }

    void putFile(const std::string& localPath, const std::string& name, bool overwrite) const override
    {
        const fs::path target = realPath() / name;
        std::error_code ec;
        const auto targetStatus = fs::symlink_status(target, ec);
        if (fs::exists(targetStatus)) {
            if (fs::is_directory(targetStatus))
                throw folderNameTaken(name, Url());
            if (!overwrite)
                throw fileNameTaken(name, Url());
        }
        copyFileAtomic(localPath, target);
    }

    // The entry of that name, or the target of a link of that name.
    fs::path realEntry(const std::string& name) const
    {
        std::error_code ec;
        fs::path real = realPath() / name;
        if (fs::is_symlink(fs::symlink_status(real, ec)))
            real = fs::canonical(real, ec);
        return real;
    }

private:
    // Every entry the folder holds now.
    FolderListing listing() const { return listWebFolder(web_->root, place_.chain); }

    // The entries this folder's walk gives: a subfolder the walk gave at another place is left
    // out, and the walk's bound may cut the rest.
    GivenListing givenListing() const
    {
        GivenListing given;
        const auto admitted = [&](const std::string& name) {
            const auto id = folderIdOf(realEntry(name));
            if (!id || !place_.walk->admits(place_.id, name, *id))
                return false;
            given.folderIds.push_back(*id);
            return true;
        };
        given.listing = place_.walk->give<FolderListing>(place_.id, [this] { return listing(); }, admitted, given.cut);
        given.folderIds.resize(given.listing.folders.size());
        return given;
    }

    const fs::path& realPath() const { return place_.chain.back(); }

    std::shared_ptr<fp::WebFolder> child(const std::string& name, const DiskFolderId& id) const
    {
        auto chain = place_.chain;
        chain.push_back(realEntry(name));
        return std::make_shared<DiskFolder>(web_, joinRelative(relative(), name),
                                            DiskWalkPlace{place_.walk, id, std::move(chain)});
    }

    std::shared_ptr<const DiskWebData> web_;
    DiskWalkPlace place_;
};

std::string DiskFile::Url() const
{
    return folder_->Url() + "/" + name_;
}

// A link's target is read and written, so that writing keeps the link.
std::string DiskFile::ReadBytes() const
{
    if (auto edited = folder_->writes().readEdited(joinRelative(folder_->relative(), name_)))
        return std::move(*edited);
    return fp::readFileBytes(folder_->realEntry(name_).string());
}

void DiskFile::WriteBytes(const std::string& bytes)
{
    if (folder_->writes().writeEdited(joinRelative(folder_->relative(), name_), bytes))
        return;
    writeFileAtomic(folder_->realEntry(name_), bytes);
    folder_->tellWritten();
}

bool DiskFile::WriteBytesIfHolding(const std::string& expected, const std::string& bytes)
{
    if (!writeFileAtomicIfHolding(folder_->realEntry(name_), expected, bytes))
        return false;
    folder_->tellWritten();
    return true;
}

constexpr const char* kChangedOnDisk = " was changed on disk since it was opened.";

// A save writes over the page only while its file holds the bytes this store last read or wrote
// there, so another program's change (or the host's own, through the object model) is never lost
// to it. A store that has not read its file (a new page, Save As) writes it as it finds it.
class DiskPageStore final : public PageStore {
public:
    explicit DiskPageStore(std::string path) : path_(std::move(path)) {}
    std::string read() override
    {
        held_ = fp::readFileBytes(path_);
        return *held_;
    }
    void write(const std::string& bytes) override
    {
        if (!held_)
            writeFileAtomic(path_, bytes);
        else if (!writeFileAtomicIfHolding(path_, *held_, bytes))
            throw PageChangedSinceRead("The page " + path_ + kChangedOnDisk, PageKept::OnDisk);
        held_ = bytes;
    }
    // A page gone since is made again by the next write; one that cannot be looked at is read,
    // which tells why.
    void takeCurrentAsRead() override
    {
        std::error_code ec;
        if (!fs::exists(path_, ec) && !ec)
            held_.reset();
        else
            held_ = fp::readFileBytes(path_);
    }
    std::string address() const override { return path_; }

private:
    std::string path_;
    std::optional<std::string> held_;
};

class DiskWeb : public HostWeb {
public:
    explicit DiskWeb(std::shared_ptr<const DiskWebData> data) : HostWeb(data->writes), data_(std::move(data)) {}
    std::string Url() const override { return data_->url; }
    std::shared_ptr<fp::WebFolder> RootFolder() const override
    {
        struct stat info {};
        if (::stat(data_->root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw fp::HostError("The web folder " + data_->root.string() + " is no longer there.");
        const DiskFolderId id{info.st_dev, info.st_ino};
        return std::make_shared<DiskFolder>(data_, "", DiskWalkPlace{std::make_shared<DiskWalk>(id), id, {data_->root}});
    }

    std::string location() const override { return data_->root.string(); }
    std::optional<fs::path> localFolder() const override { return data_->root; }
    std::unique_ptr<PageStore> pageStore(const std::string& relative) const override
    {
        return diskPageStore(fileAddress(relative));
    }
    std::string fileAddress(const std::string& relative) const override
    {
        return pageFile(data_->root, relative).string();
    }

private:
    std::shared_ptr<const DiskWebData> data_;
};

} // namespace

std::string diskWebUrl(const fs::path& folder)
{
    return kFileUrlPrefix + folder.string();
}

namespace {

// A subfolder that cannot be opened (no right to read it, or gone since it was listed) is
// shown without content rather than making the whole web unreadable.
bool leftEmptyWhenUnopened(const WalkChain& chain, int error)
{
    return chain.size() > 1 && (error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR);
}

[[noreturn]] void throwUnreadable(const std::string& folder, int error)
{
    throw fp::HostError("The folder " + folder + " cannot be read: " + std::strerror(error) + ".");
}

} // namespace

FolderListing listWebFolder(const fs::path& webRoot, const WalkChain& chain)
{
    const std::string folder = chain.back().string();
    FolderListing listing;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (leftEmptyWhenUnopened(chain, errno))
            return listing;
        throwUnreadable(folder, errno);
    }
    const fp::FileDescriptor folderFd(fd);
    fp::FolderEntries entries(fd);
    while (const dirent64* entry = entries.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || fp::isTemporaryName(name))
            continue;
        switch (judgeEntry(webRoot, chain, fd, *entry)) {
        case EntryKind::Folder: listing.folders.emplace_back(name); break;
        case EntryKind::File: listing.files.emplace_back(name); break;
        case EntryKind::Skipped: break;
        }
    }
    if (entries.error() != 0)
        throwUnreadable(folder, entries.error());
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

std::string locationAsMeant(const std::string& location, const fs::path& home, const fs::path& base)
{
    if (location.empty() || hasScheme(location))
        return location;
    if (location == "~")
        return home.string();
    if (location.rfind("~/", 0) == 0)
        return (home / location.substr(2)).string();
    // Not normalised here: ".." is resolved on the disk, after links, as the shell's programs do.
    return fs::path(location).is_absolute() ? location : (base / location).string();
}

std::shared_ptr<HostWeb> openDiskWeb(const std::string& folder)
{
    const fs::path given(folder);
    if (!given.is_absolute())
        throw fp::HostError("The web folder must be given as an absolute path: " + folder);
    std::error_code ec;
    const fs::path root = fs::canonical(given, ec);
    if (ec || !fs::is_directory(root, ec))
        throw fp::HostError("The folder " + folder + " does not exist.");
    fs::directory_iterator probe(root, ec);
    if (ec)
        throw fp::HostError("The folder " + folder + " cannot be read: " + ec.message() + ".");
    removeStaleHostTempFiles(root);
    return std::make_shared<DiskWeb>(std::make_shared<DiskWebData>(diskWebUrl(root), root));
}

void checkNewDiskWeb(const std::string& folder)
{
    const fs::path path(folder);
    if (!path.is_absolute())
        throw fp::HostError("A new web is given as an absolute folder path: " + folder);
    std::error_code ec;
    if (fs::exists(path, ec) && !(fs::is_directory(path, ec) && fs::is_empty(path, ec)))
        throw fp::HostError("The folder " + folder + " already exists and is not empty.");
}

void createDiskWeb(const std::string& folder, const std::string& starterName, const std::string& starterPage)
{
    checkNewDiskWeb(folder);
    const fs::path path(folder);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        throw fp::HostError("The folder " + folder + " cannot be created: " + ec.message() + ".");
    writeFileAtomic(path / starterName, starterPage);
}

std::unique_ptr<PageStore> diskPageStore(const std::string& filePath)
{
    return std::make_unique<DiskPageStore>(filePath);
}

fs::path pageFile(const fs::path& webFolder, const std::string& relative)
{
    checkPagePath(relative);
    const fs::path given(relative);
    for (const auto& part : given)
        if (part == "..")
            throw pageOutsideWeb(relative);
    std::error_code ec;
    const fs::path real = fs::canonical(webFolder / given, ec);
    if (ec)
        throw fp::HostError("The page " + relative + " does not exist.");
    if (!isInside(webFolder, real))
        throw pageOutsideWeb(relative);
    if (!fs::is_regular_file(real, ec))
        throw fp::HostError("The page " + relative + " is not a file.");
    return real;
}

namespace {

// A rewrite keeps the file's permissions; a new file is readable by all, as pages are served.
mode_t modeForWriting(const fs::path& target)
{
    struct stat info {};
    return ::stat(target.c_str(), &info) == 0 ? info.st_mode & 0777 : 0644;
}

// A copy has its source's permissions.
mode_t modeOfCopy(int sourceFd)
{
    struct stat info {};
    return ::fstat(sourceFd, &info) == 0 ? info.st_mode & 0777 : 0600;
}

fp::HostError readError(const fs::path& source)
{
    return fp::HostError("Cannot read " + source.string() + ": " + std::strerror(errno) + ".");
}

fp::HostError hostWriteError(const fs::path& target, const fp::ReplaceError& error)
{
    const std::string reason = std::string(": ") + std::strerror(error.systemError) + ".";
    if (error.step == fp::ReplaceError::Step::Create)
        return fp::HostError("Cannot write into " + target.parent_path().string() + reason);
    return fp::HostError("Cannot write " + target.string() + reason);
}

// Whether a write that expects `file` to hold `expected` may replace it: not when it holds
// anything else or is gone. A folder in its place is left to the rename, which never replaces
// one: the write fails naming it.
bool mayReplace(const fs::path& file, std::string_view expected)
{
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (fs::is_directory(status))
        return true;
    return fs::exists(status) && fp::readFileBytes(file.string()) == expected;
}

} // namespace

void writeFileAtomic(const fs::path& target, std::string_view bytes)
{
    try {
        fp::AtomicFile file(target, modeForWriting(target));
        file.write(bytes);
        file.replaceTarget();
    } catch (const fp::ReplaceError& error) {
        throw hostWriteError(target, error);
    }
}

bool writeFileAtomicIfHolding(const fs::path& target, std::string_view expected, std::string_view bytes)
{
    try {
        fp::AtomicFile file(target, modeForWriting(target));
        file.write(bytes);
        // Read when the new bytes are on disk, so that the rename follows at once.
        return file.replaceTargetIf([&] { return mayReplace(target, expected); });
    } catch (const fp::ReplaceError& error) {
        throw hostWriteError(target, error);
    }
}

void copyFileAtomic(const fs::path& source, const fs::path& target)
{
    const fp::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw readError(source);
    try {
        fp::AtomicFile file(target, modeOfCopy(in.get()));
        char buffer[64 * 1024];
        for (;;) {
            const auto got = ::read(in.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw readError(source);
            if (got == 0)
                break;
            file.write({buffer, static_cast<std::size_t>(got)});
        }
        file.replaceTarget();
    } catch (const fp::ReplaceError& error) {
        throw hostWriteError(target, error);
    }
}

} // namespace fphost
