#include "host/webs/web_server.h"

#include "host/webs/walk_guard.h"
#include "host/webs/web_folder.h"
#include "host/webs/web_names.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

namespace fphost {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kListingLifetime{1};
constexpr const char* kUnknownEtag = "W/\"\"";
constexpr const char* kPageKind = "page";
constexpr const char* kFileKind = "file";
constexpr const char* kLockedElsewhere = " is being saved by another author; try again.";
constexpr const char* kNoLocking =
    " does not lock files: saves there are checked for others' changes without a lock, which two saves at "
    "the same moment can slip past.";
constexpr const char* kLockLeft = " It ends by itself within 30 seconds.";
constexpr const char* kFileChanged = " was changed on the server since it was read; nothing was written.";
constexpr const char* kPageMadeMeanwhile = " was made on the server by another author meanwhile; nothing was written.";

std::function<void(const std::string&)>& noteTeller()
{
    static std::function<void(const std::string&)> tell;
    return tell;
}

void tellNote(const std::string& text)
{
    if (noteTeller())
        noteTeller()(text);
    else
        std::cerr << "fphost: " << text << '\n';
}

// Once per server: that its saves go without the lock two authors need.
void noteNoLocking(const dav::Address& file)
{
    static std::mutex lock;
    static std::set<std::string> told;
    {
        std::lock_guard guard(lock);
        if (!told.insert(file.origin()).second)
            return;
    }
    tellNote("The server " + file.origin() + kNoLocking);
}

void release(const dav::Address& file, const std::optional<std::string>& token)
{
    if (!token)
        return;
    try {
        dav::unlock(file, *token);
    } catch (const fp::Error& e) {
        tellNote(e.what() + std::string(kLockLeft));
    }
}

// PUTs the bytes; with `expected` the file must still be that version (read again first, so that
// the comparison and the write are both under the caller's lock). Gives the tag the file has then.
template <typename Changed>
std::string writeChecked(const dav::Address& file, const std::string& bytes, const std::optional<std::string>& expected,
                         const std::string& lockToken, Changed changed)
{
    dav::PutWhen when = dav::PutWhen::Always;
    std::string now;
    if (expected && !expected->empty()) {
        try {
            now = dav::currentEtag(file, dav::Purpose::Save);
        } catch (const dav::NotThere&) {
            throw changed();
        }
        if (!dav::sameEntity(now, *expected))
            throw changed();
        // Without a lock, a tag the server still marks weak cannot be matched by If-Match.
        when = !lockToken.empty() || !dav::isWeak(now) ? dav::PutWhen::Unchanged : dav::PutWhen::Always;
    }
    try {
        dav::put(file, bytes, when, now, lockToken);
    } catch (const dav::ConditionFailed&) {
        throw changed();
    }
    try {
        return dav::currentEtag(file, dav::Purpose::Save);
    } catch (const fp::Error&) {
        return kUnknownEtag; // the next write refuses rather than write over changes it cannot see
    }
}

// Writes over the file while holding the server's exclusive write lock on it, so that no other
// author's save comes between the check and the write; a server that does not lock gets the
// check alone. The lock is released after a failure too.
template <typename Changed>
std::string writeUnderLock(const dav::Address& file, const char* kind, const std::string& bytes,
                           const std::optional<std::string>& expected, Changed changed)
{
    std::optional<std::string> token;
    try {
        token = dav::lock(file, expected.has_value());
    } catch (const dav::ConditionFailed&) {
        throw changed();
    } catch (const dav::LockedElsewhere&) {
        throw fp::HostError("The " + std::string(kind) + " " + dav::fileName(file) + kLockedElsewhere);
    }
    if (!token)
        noteNoLocking(file);
    std::string etag;
    try {
        etag = writeChecked(file, bytes, expected, token.value_or(""), changed);
    } catch (...) {
        release(file, token);
        throw;
    }
    release(file, token);
    return etag;
}

fp::HostError fileChanged(const dav::Address& file)
{
    return fp::HostError("The file " + file.text() + kFileChanged);
}

// The version of each file of a web that this host last read, found or wrote: a file written
// over must still be that version. A file seen absent must still be absent.
class SeenVersions {
public:
    struct Seen {
        bool present = false;
        std::string etag;
    };
    void saw(const dav::Address& file, Seen seen)
    {
        std::lock_guard guard(lock_);
        seen_[file.text()] = std::move(seen);
    }
    std::optional<Seen> find(const dav::Address& file) const
    {
        std::lock_guard guard(lock_);
        const auto found = seen_.find(file.text());
        return found == seen_.end() ? std::nullopt : std::optional<Seen>(found->second);
    }
    void forget(const dav::Address& file)
    {
        std::lock_guard guard(lock_);
        seen_.erase(file.text());
    }
    std::optional<std::string> etagOf(const dav::Address& file) const
    {
        const auto seen = find(file);
        return seen && seen->present ? std::optional<std::string>(seen->etag) : std::nullopt;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, Seen> seen_;
};

std::string trimTrailingSlashes(std::string address)
{
    while (address.size() > 1 && address.back() == '/')
        address.pop_back();
    return address;
}

struct ServerWebData {
    std::string typed; // the address as the author typed it
    std::string url;   // as given, without a trailing slash
    dav::Address root;
    std::shared_ptr<SeenVersions> seen = std::make_shared<SeenVersions>();
    std::shared_ptr<WebWrites> writes = std::make_shared<WebWrites>();
};

class ServerFile : public fp::WebFile {
public:
    // `folder`: the path of the file's folder below the web's root.
    ServerFile(std::string url, std::string name, dav::Address address, std::shared_ptr<const ServerWebData> web,
               std::string folder)
        : url_(std::move(url)), name_(std::move(name)), address_(std::move(address)), web_(std::move(web)),
          folder_(std::move(folder))
    {
    }
    std::string Name() const override { return name_; }
    std::string Url() const override { return url_; }
    std::string ReadBytes() const override
    {
        if (auto edited = web_->writes->readEdited(joinRelative(folder_, name_)))
            return std::move(*edited);
        auto resource = dav::get(address_);
        web_->seen->saw(address_, {true, resource.etag});
        return std::move(resource.bytes);
    }
    // After a read, a file changed on the server since then is not written over.
    void WriteBytes(const std::string& bytes) override
    {
        if (web_->writes->writeEdited(joinRelative(folder_, name_), bytes))
            return;
        const std::string etag = writeUnderLock(address_, kFileKind, bytes, web_->seen->etagOf(address_),
                                                [this] { return fileChanged(address_); });
        web_->seen->saw(address_, {true, etag});
        web_->writes->folderWritten(folder_);
    }

private:
    std::string url_;
    std::string name_;
    dav::Address address_;
    std::shared_ptr<const ServerWebData> web_;
    std::string folder_;
};

// A server's folder is known by its decoded path below the web's root.
using ServerWalk = Walk<std::string>;

// A folder's listing as its walk gives it.
struct GivenListing {
    dav::Listing listing;
    bool cut = false;
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class ServerFolder : public HostFolder {
public:
    ServerFolder(std::shared_ptr<const ServerWebData> web, std::string relative, dav::Address address,
                 std::vector<std::string> chain, std::shared_ptr<ServerWalk> walk)
        : HostFolder(web->url, std::move(relative), web->writes), web_(std::move(web)), address_(std::move(address)),
          chain_(std::move(chain)), walk_(std::move(walk))
    {
    }

    fp::FolderContents Contents() const override
    {
        const auto given = givenListing();
        fp::FolderContents contents;
        for (const auto& name : given.listing.folders)
            contents.folders.push_back(child(name));
        for (const auto& name : given.listing.files)
            contents.files.push_back(file(name));
        contents.cut = given.cut;
        return contents;
    }

    std::shared_ptr<fp::WebFolder> child(const std::string& name) const override
    {
        auto chain = chain_;
        chain.push_back(joinRelative(relative(), name));
        return std::make_shared<ServerFolder>(web_, chain.back(), dav::childAddress(address_, name, true),
                                              std::move(chain), walk_);
    }

    std::shared_ptr<fp::WebFile> file(const std::string& name) const override
    {
        return std::make_shared<ServerFile>(Url() + "/" + name, name, dav::childAddress(address_, name, false), web_,
                                            relative());
    }

    bool holdsFolder(const std::string& name) const override
    {
        return mayEnter(name) && contains(listing().folders, name);
    }

    bool makeFolder(const std::string& name) const override
    {
        checkFolderName(name);
        forgetListing();
        if (contains(listing().folders, name))
            return false;
        dav::makeFolder(dav::childAddress(address_, name, true));
        forgetListing();
        return true;
    }

    std::shared_ptr<fp::WebFile> findFile(const std::string& name) const override
    {
        if (!isEntryName(name))
            return nullptr;
        // The version found is the one a later Add over it may replace.
        const dav::Address file = dav::childAddress(address_, name, false);
        try {
            if (dav::holdsFile(address_, name)) {
                seen().saw(file, {true, dav::currentEtag(file)});
                return this->file(name);
            }
        } catch (const dav::NotThere&) {
            // Gone between the two requests: it is absent, as the server says now.
        }
        seen().saw(file, {false, {}});
        return nullptr;
    }

    void putFile(const std::string& localPath, const std::string& name, bool overwrite) const override
    {
        forgetListing();
        if (contains(listing().folders, name))
            throw folderNameTaken(name, Url());
        std::string bytes;
        try {
            bytes = fp::readFileBytes(localPath);
        } catch (const fp::Error& e) {
            throw fp::HostError("The file " + localPath + " cannot be read: " + e.what());
        }
        const dav::Address file = dav::childAddress(address_, name, false);
        if (overwrite && contains(listing().files, name))
            writeOver(file, bytes);
        else
            writeNew(file, std::move(bytes), name);
        forgetListing();
    }

    // A listing read elsewhere at `readAt`, kept as if this folder had read it then.
    void takeListing(dav::Listing listing, Clock::time_point readAt) const
    {
        listing_ = std::move(listing);
        readAt_ = readAt;
    }

private:
    // The entries this folder's walk gives; once the walk is at its bound, the server is not
    // asked for a folder it has not listed.
    GivenListing givenListing() const
    {
        GivenListing given;
        const auto admitted = [this](const std::string& name) {
            return mayEnter(name) && walk_->admits(relative(), name, joinRelative(relative(), name));
        };
        given.listing = walk_->give<dav::Listing>(relative(), [this] { return listing(); }, admitted, given.cut);
        return given;
    }

    const dav::Listing& listing() const
    {
        if (!listing_ || Clock::now() - readAt_ > kListingLifetime) {
            listing_ = dav::list(address_);
            readAt_ = Clock::now();
        }
        return *listing_;
    }
    void forgetListing() const { listing_.reset(); }

    bool mayEnter(const std::string& name) const { return fphost::mayEnter(chain_, joinRelative(relative(), name)); }

    SeenVersions& seen() const { return *web_->seen; }

    // Never over a version this host has not seen: the one it read or found, else the one there
    // when the lock is taken; a file it saw absent that is there now was made by someone else.
    void writeOver(const dav::Address& file, const std::string& bytes) const
    {
        const auto seen = this->seen().find(file);
        if (seen && !seen->present)
            throw fileChanged(file);
        const std::string etag = writeUnderLock(file, kFileKind, bytes, this->seen().etagOf(file),
                                                [&file] { return fileChanged(file); });
        this->seen().saw(file, {true, etag});
    }

    void writeNew(const dav::Address& file, std::string bytes, const std::string& name) const
    {
        try {
            dav::put(file, std::move(bytes), dav::PutWhen::Absent);
        } catch (const dav::ConditionFailed&) {
            throw fileNameTaken(name, Url());
        }
        seen().forget(file);
    }

    std::shared_ptr<const ServerWebData> web_;
    dav::Address address_;
    std::vector<std::string> chain_; // the relative paths from the root ("") down to this folder
    std::shared_ptr<ServerWalk> walk_;
    mutable std::optional<dav::Listing> listing_;
    mutable Clock::time_point readAt_;
};

class ServerPageStore final : public PageStore {
public:
    explicit ServerPageStore(dav::Address page) : page_(std::move(page)) {}

    std::string read() override
    {
        auto resource = dav::get(page_);
        etag_ = resource.etag;
        known_ = true;
        return std::move(resource.bytes);
    }

    void write(const std::string& bytes) override
    {
        if (!known_)
            return writeNew(bytes);
        const auto expected = etag_.empty() ? std::nullopt : std::optional<std::string>(etag_);
        etag_ = writeUnderLock(page_, kPageKind, bytes, expected, [this] { return changed(); });
    }

    // A page gone since is written by the next write as a new one.
    void takeCurrentAsRead() override
    {
        try {
            etag_ = dav::currentEtag(page_, dav::Purpose::Save);
            known_ = true;
        } catch (const dav::NotThere&) {
            known_ = false;
        }
    }

    std::string address() const override { return page_.text(); }

private:
    // A page this store never read is a new one: written only while no other author has made it.
    void writeNew(const std::string& bytes)
    {
        try {
            dav::put(page_, bytes, dav::PutWhen::Absent);
        } catch (const dav::ConditionFailed&) {
            throw fp::HostError("The page " + page_.text() + kPageMadeMeanwhile);
        }
        known_ = true;
        try {
            etag_ = dav::currentEtag(page_, dav::Purpose::Save);
        } catch (const fp::Error&) {
            etag_ = kUnknownEtag;
        }
    }

    PageChangedSinceRead changed() const
    {
        return PageChangedSinceRead("The page " + page_.text() + " was changed on the server since it was opened.",
                                    PageKept::OnServer);
    }

    dav::Address page_;
    std::string etag_;
    bool known_ = false; // read from or written to the server
};

class ServerWeb : public HostWeb {
public:
    // `opening`: the root's listing that opening the web read to see that it is there.
    ServerWeb(std::shared_ptr<const ServerWebData> data, dav::Listing opening)
        : HostWeb(data->writes), data_(std::move(data)), opening_(std::move(opening)), openedAt_(Clock::now())
    {
    }
    std::string Url() const override { return data_->url; }
    std::shared_ptr<fp::WebFolder> RootFolder() const override
    {
        auto root = std::make_shared<ServerFolder>(data_, "", data_->root, std::vector<std::string>{""},
                                                   std::make_shared<ServerWalk>(""));
        // The first look into the web, which follows its opening, asks the server again only
        // once that listing is as old as any other folder's may be.
        if (opening_) {
            root->takeListing(std::move(*opening_), openedAt_);
            opening_.reset();
        }
        return root;
    }
    std::string location() const override { return data_->typed; }
    std::optional<std::filesystem::path> localFolder() const override { return std::nullopt; }
    std::unique_ptr<PageStore> pageStore(const std::string& relative) const override
    {
        return std::make_unique<ServerPageStore>(serverPageAddress(data_->root, relative));
    }
    std::string fileAddress(const std::string& relative) const override
    {
        return serverPageAddress(data_->root, relative).text();
    }

private:
    std::shared_ptr<const ServerWebData> data_;
    mutable std::optional<dav::Listing> opening_;
    const Clock::time_point openedAt_;
};

dav::Address addressOf(const std::string& address)
{
    if (!isServerAddress(address))
        throw fp::HostError("A web on a server is opened by its http or https address, not \"" + address + "\".");
    try {
        return dav::folderAddress(fp::http::parseAddress(trimTrailingSlashes(address)));
    } catch (const fp::FetchError& e) {
        throw fp::HostError(e.what());
    }
}

} // namespace

bool isServerAddress(const std::string& address)
{
    auto startsWith = [&](std::string_view prefix) {
        return address.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), address.begin(),
                          [](char expected, char given) { return std::tolower(static_cast<unsigned char>(given)) == expected; });
    };
    return startsWith("http://") || startsWith("https://");
}

std::shared_ptr<HostWeb> openServerWeb(const std::string& address)
{
    const dav::Address root = addressOf(address);
    auto listing = dav::list(root);
    return std::make_shared<ServerWeb>(
        std::make_shared<ServerWebData>(ServerWebData{address, trimTrailingSlashes(address), root}), std::move(listing));
}

void createServerWeb(const std::string& address, const std::string& starterName, const std::string& starterPage)
{
    const dav::Address root = addressOf(address);
    dav::makeFolder(root);
    dav::put(dav::childAddress(root, starterName, false), starterPage, dav::PutWhen::Absent);
}

void setServerNotes(std::function<void(const std::string&)> tell)
{
    noteTeller() = std::move(tell);
}

dav::Address serverPageAddress(const dav::Address& root, const std::string& relative)
{
    checkPagePath(relative);
    dav::Address address = root;
    std::size_t start = 0;
    for (;;) {
        const auto slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            throw pageOutsideWeb(relative);
        address = dav::childAddress(address, part, slash != std::string::npos);
        if (slash == std::string::npos)
            return address;
        start = slash + 1;
    }
}

} // namespace fphost
