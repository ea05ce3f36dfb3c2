/*
 * Takes a publish from reading the web to reporting what happened. preparePublish reads the
 * source, loads the record and makes the plan; publish then carries it out through Run, which
 * makes folders, sends files and, if asked, deletes extras, in that order. A failed step is noted
 * in the outcome and the run goes on, except when the destination is gone. Each sent file is
 * recorded at once without a tag, and the tags are added folder by folder, so an interrupted run
 * still knows which bytes it sent.
 */
#include "host/publish/publish_run.h"

#include "host/page/page_text.h"
#include "host/webs/web_disk.h"
#include "host/webs/web_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace fphost::publish {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoFiles = "The web has no files: there is nothing to publish.";
constexpr const char* kNotPlanned = "Nothing was published: ";
constexpr const char* kVanished = "it is no longer in the web.";
constexpr const char* kDeletesLeft = "Nothing was deleted at the destination, as not everything was written.";

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The error holds only the system's reason; callers add which file it was.
    if (!in)
        throw fp::HostError(std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void readFolder(const fs::path& root, WalkChain& chain, const std::string& relative, SourceListing& out)
{
    // The last element of the chain is the folder being read, as a canonical path; `relative` is
    // the same folder as seen from the web's root.
    const FolderListing listing = listWebFolder(root, chain);
    for (const auto& name : listing.files) {
        const std::string path = joinRelative(relative, name);
        std::string bytes;
        try {
            bytes = readBytes(chain.back() / name);
        } catch (const fp::HostError& e) {
            throw fp::HostError("The file " + path + " of the web cannot be read: " + e.what() + ".");
        }
        out.files.push_back({path, digestOf(bytes), bytes.size()});
    }
    for (const auto& name : listing.folders) {
        const std::string path = joinRelative(relative, name);
        out.folders.push_back(path);
        // Pushed for the time of the recursion and popped afterwards, so the chain always runs
        // from the root to the current folder.
        chain.push_back(fs::canonical(chain.back() / name));
        readFolder(root, chain, path, out);
        chain.pop_back();
    }
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    // Without a '/', rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

bool isPage(const std::string& path)
{
    return isHtmlPageName(nameOf(path));
}

// Pictures and other files first, then pages; in each, folder by folder.
std::vector<std::string> sendingOrder(const Plan& plan, const Options& options)
{
    std::vector<std::string> files = plan.newFiles;
    files.insert(files.end(), plan.changed.begin(), plan.changed.end());
    // Files in conflict are sent only when the user chose to overwrite them.
    if (options.overwriteConflicts)
        files.insert(files.end(), plan.conflicts.begin(), plan.conflicts.end());
    // False sorts before true, so pages come last and what they show is there before them. Sorting
    // by folder next keeps a folder's files together, which sendFiles relies on to fetch their
    // tags in one go.
    std::sort(files.begin(), files.end(), [](const std::string& left, const std::string& right) {
        return std::tuple(isPage(left), folderOf(left), left) < std::tuple(isPage(right), folderOf(right), right);
    });
    return files;
}

// A file already sent whose tag at the destination is still to be fetched.
struct RecordedPath {
    std::string path;
    std::string digest;
};

class Run {
public:
    Run(const Plan& plan, const SourceListing& source, const std::string& webFolder, Destination& destination,
        RecordStore& record, const ProgressSink& progress)
        : plan_(plan), webFolder_(webFolder), destination_(destination), record_(record), progress_(progress)
    {
        for (const auto& file : source.files)
            sizes_[file.path] = file.size;
    }

    Outcome run(const Options& options)
    {
        // Done before anything is sent, so what planning learned by reading bytes is kept even if
        // the run is cancelled or breaks off.
        record_.keepAll(plan_.learned);
        const std::vector<std::string> files = sendingOrder(plan_, options);
        for (const auto& file : files)
            state_.totalBytes += sizes_[file];
        state_.totalFiles = files.size();
        try {
            makeFolders();
            sendFiles(files);
            if (options.deleteExtra && !plan_.extra.empty())
                deleteExtra();
        } catch (const DestinationGone& e) {
            // Reported under the last path begun. Files sent since the last fetch of tags keep
            // their entries without one.
            outcome_.failed.push_back({state_.path, e.what()});
        }
        return std::move(outcome_);
    }

private:
    void makeFolders()
    {
        // The root must come first, as the other folders and the files go into it.
        if (!plan_.rootThere) {
            state_.path = "";
            attempt("", [&] { destination_.makeFolder(""); });
        }
        for (const auto& folder : plan_.folders) {
            state_.path = folder;
            attempt(folder, [&] { destination_.makeFolder(folder); });
        }
    }

    void sendFiles(const std::vector<std::string>& files)
    {
        std::pair<bool, std::string> group;
        std::vector<RecordedPath> sentHere;
        for (const auto& path : files) {
            // The group is the pair of page or not and folder, so one folder may be asked for its
            // tags twice: once after its pictures and once after its pages. For the first file
            // nothing has been sent yet, and learnTags returns at once.
            if (std::pair(isPage(path), folderOf(path)) != group) {
                learnTags(group.second, sentHere);
                group = {isPage(path), folderOf(path)};
            }
            state_.path = path;
            // Called before each file with the counts of those already dealt with; returning false
            // cancels. An empty sink is allowed.
            if (progress_ && !progress_(state_)) {
                outcome_.cancelled = true;
                // Leaves the loop only, so the tags of the files already sent are still fetched
                // below.
                break;
            }
            if (auto digest = send(path))
                sentHere.push_back({path, *digest});
            // Failed files count too, so the totals are reached even when some were not sent.
            ++state_.files;
            state_.bytes += sizes_[path];
        }
        learnTags(group.second, sentHere);
    }

    // The digest of the bytes sent, or nothing when the file was not sent.
    std::optional<std::string> send(const std::string& path)
    {
        std::string bytes;
        try {
            bytes = readBytes(fs::path(webFolder_) / path);
        } catch (const fp::HostError&) {
            outcome_.failed.push_back({path, "The file " + path + " cannot be sent: " + kVanished});
            return std::nullopt;
        }
        // The tag seen when planning, not a fresh one, is the condition of the write: a change
        // made there since then must stop it.
        const auto there = plan_.destinationTags.find(path);
        const bool isNew = there == plan_.destinationTags.end();
        // The digest is taken from the bytes read now, as the file may have changed since the
        // plan, and before they are moved into the write.
        const RecordEntry sent{digestOf(bytes), {}};
        const bool written = attempt(path, [&] {
            destination_.write(path, std::move(bytes), isNew ? WriteWhen::Absent : WriteWhen::Unchanged,
                               isNew ? std::string() : there->second);
        });
        if (!written)
            return std::nullopt;
        // Kept without a tag for now. If the run stops here, the next publish reads the bytes,
        // finds the digest last sent and does not take our own file for a conflict.
        record_.keep(path, sent);
        outcome_.sent.push_back(path);
        return sent.digest;
    }

    // The destination's tags for the files just sent into one folder, into the record.
    void learnTags(const std::string& folder, std::vector<RecordedPath>& sent)
    {
        if (sent.empty())
            return;
        std::map<std::string, std::string> tags;
        try {
            tags = destination_.tagsIn(folder);
        } catch (const DestinationGone&) {
            throw;
        } catch (const fp::HostError&) {
            // Left without a tag, a file is compared by its bytes the next time.
        }
        Record learned;
        for (const auto& [path, digest] : sent) {
            const auto tag = tags.find(nameOf(path));
            // A sent file missing from the listing keeps its entry without a tag.
            if (tag != tags.end())
                learned[path] = {digest, tag->second};
        }
        record_.keepAll(learned);
        // The caller uses the same list for the next group.
        sent.clear();
    }

    void deleteExtra()
    {
        // Extras go only after a complete send, so a broken or cancelled publish does not remove
        // old files while their replacements are missing.
        if (!outcome_.failed.empty() || outcome_.cancelled) {
            outcome_.failed.push_back({"", kDeletesLeft});
            return;
        }
        const std::set<std::string> folders(plan_.extraFolders.begin(), plan_.extraFolders.end());
        for (const auto& path : plan_.extra) {
            state_.path = path;
            // The flag tells the destination whether to address the path as a folder, which
            // matters on a server.
            if (attempt(path, [&] { destination_.remove(path, folders.contains(path)); })) {
                outcome_.deleted.push_back(path);
                record_.forget(path);
            }
        }
    }

    // Runs one step; its failure is the path's, and the run goes on unless the destination is gone.
    template <typename Step>
    bool attempt(const std::string& path, Step step)
    {
        try {
            step();
            return true;
        } catch (const DestinationGone&) {
            throw;
        } catch (const fp::HostError& e) {
            outcome_.failed.push_back({path, e.what()});
            return false;
        }
    }

    const Plan& plan_;
    std::string webFolder_;
    Destination& destination_;
    RecordStore& record_;
    const ProgressSink& progress_;
    std::map<std::string, std::uint64_t> sizes_;
    Progress state_;
    Outcome outcome_;
};

} // namespace

SourceListing readSource(const std::string& webFolder)
{
    SourceListing source;
    try {
        // The chain starts with the canonical root; a missing web folder makes canonical throw and
        // is reported below.
        WalkChain chain{fs::canonical(webFolder)};
        readFolder(chain.front(), chain, "", source);
    } catch (const fs::filesystem_error& e) {
        throw fp::HostError("The web " + webFolder + " cannot be read: " + e.code().message() + ".");
    }
    return source;
}

Outcome runPlan(const Plan& plan, const SourceListing& source, const std::string& webFolder, Destination& destination,
                RecordStore& record, const Options& options, const ProgressSink& progress)
{
    return Run(plan, source, webFolder, destination, record, progress).run(options);
}

Prepared preparePublish(const std::string& webUrl, const std::string& webFolder, const std::string& to)
{
    Prepared prepared;
    prepared.webFolder = webFolder;
    // Comes before the reading of the web, so an unsuitable folder is refused before each file is
    // read for its digest.
    prepared.destination = destinationAt(to, webFolder);
    prepared.source = readSource(webFolder);
    // An empty web would turn everything at the destination into extras, so it is refused before
    // any plan exists.
    if (prepared.source.files.empty())
        throw fp::HostError(kNoFiles);
    prepared.record = std::make_unique<RecordStore>(webUrl, prepared.destination->key());
    // Besides giving the plan its record, loading fills the store's memory, which later writes of
    // the record start from.
    const Record record = prepared.record->load();
    Destination& destination = *prepared.destination;
    try {
        // The listing is taken first; the destination is asked again only for the files whose tags
        // do not settle the matter.
        prepared.plan = makePlan(prepared.source, destination.list(), record,
                                 [&](const std::string& path) { return destination.readDigest(path); });
    } catch (const fp::HostError& e) {
        throw fp::HostError(std::string(kNotPlanned) + e.what());
    }
    return prepared;
}

// Meant for one run of each prepared plan: afterwards its tags are out of date, and a file sent as
// new would be refused as already there.
Outcome publish(Prepared& prepared, const Options& options, const ProgressSink& progress)
{
    return runPlan(prepared.plan, prepared.source, prepared.webFolder, *prepared.destination, *prepared.record,
                   options, progress);
}

// Gives, for example, "Published to X: 3 sent, 1 deleted, 0 failed.", then one line for each
// failure. The note about skipped deletions is counted among the failures.
std::string outcomeText(const Outcome& outcome, const std::string& destination)
{
    std::string text = "Published to " + destination + ": " + std::to_string(outcome.sent.size()) + " sent, " +
                       std::to_string(outcome.deleted.size()) + " deleted, " + std::to_string(outcome.failed.size()) +
                       " failed.";
    if (outcome.cancelled)
        text += " The publish was cancelled; publish again to send the rest.";
    for (const auto& failure : outcome.failed)
        text += "\n" + failure.text;
    return text;
}

} // namespace fphost::publish
