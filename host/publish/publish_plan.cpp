/*
 * Sorts a web's files and folders into what must be made, sent, left alone or offered for
 * deletion. makePlan only computes: it changes nothing at the destination, and its one way to
 * reach there is the readDigest callback. Each web file found at the destination goes through
 * judge, which trusts the recorded tag when it matches and otherwise reads the bytes. The plan
 * also carries the tags it was based on, so that the run can make its writes depend on them.
 */
#include "host/publish/publish_plan.h"

#include <algorithm>
#include <set>

namespace fphost::publish {

namespace {

std::string withoutWeakMark(const std::string& tag)
{
    return tag.rfind("W/", 0) == 0 ? tag.substr(2) : tag;
}

// The character after the prefix must be '/': "gone/x.htm" is below "gone", but "gonefile" is not,
// and neither is "gone" itself.
bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

enum class Verdict { Unchanged, Changed, Conflict };

// A file at the destination: whether it holds the web's bytes, ours of the last publish, or another's.
Verdict judge(const SourceFile& file, const std::string& tag, const Record& record, const ReadDigest& readDigest)
{
    const auto sent = record.find(file.path);
    // A matching tag says that the destination still holds what was sent last, so only the web can
    // have changed and no bytes are read.
    if (sent != record.end() && sameTag(sent->second.tag, tag))
        return sent->second.digest == file.digest ? Verdict::Unchanged : Verdict::Changed;
    const std::string there = readDigest(file.path);
    if (there == file.digest)
        return Verdict::Unchanged;
    // Without a record there is no earlier publish to measure a change against, so differing bytes
    // count as Changed and are overwritten without being called a conflict. With one, bytes equal
    // to those last sent are ours under a new tag.
    const bool firstTime = sent == record.end();
    return firstTime || there == sent->second.digest ? Verdict::Changed : Verdict::Conflict;
}

// The destination's folders the web lacks, each only when the folder it is in is the web's.
std::vector<std::string> extraFolders(const SourceListing& source, const DestinationListing& destination)
{
    const std::set<std::string> ours(source.folders.begin(), source.folders.end());
    std::vector<std::string> sorted = destination.folders;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> extra;
    for (const auto& folder : sorted)
        if (!ours.contains(folder) && (extra.empty() || !isBelow(folder, extra.back())))
            extra.push_back(folder);
    return extra;
}

bool insideAny(const std::string& path, const std::vector<std::string>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return isBelow(path, f); });
}

} // namespace

bool sameTag(const std::string& left, const std::string& right)
{
    // Two empty tags do not match: a missing tag says nothing about content.
    return !left.empty() && withoutWeakMark(left) == withoutWeakMark(right);
}

Plan makePlan(const SourceListing& source, const DestinationListing& destination, const Record& record,
              const ReadDigest& readDigest)
{
    Plan plan;
    plan.destinationTags = destination.files;
    plan.rootThere = destination.rootThere;
    const std::set<std::string> there(destination.folders.begin(), destination.folders.end());
    plan.folders = source.folders;
    std::erase_if(plan.folders, [&](const std::string& folder) { return there.contains(folder); });
    // A parent's path is a prefix of its child's and so sorts first: "news" comes before
    // "news/old".
    std::sort(plan.folders.begin(), plan.folders.end());
    for (const auto& file : source.files) {
        const auto at = destination.files.find(file.path);
        if (at == destination.files.end()) {
            plan.newFiles.push_back(file.path);
            continue;
        }
        switch (judge(file, at->second, record, readDigest)) {
        case Verdict::Unchanged: {
            plan.unchanged.push_back(file.path);
            const auto sent = record.find(file.path);
            // Noted so that the next publish can skip reading the file. When the destination gives
            // no tag, sameTag fails each time and the file is read again at the next publish.
            if (sent == record.end() || sent->second.digest != file.digest || !sameTag(sent->second.tag, at->second))
                plan.learned[file.path] = {file.digest, at->second};
            break;
        }
        case Verdict::Changed: plan.changed.push_back(file.path); break;
        case Verdict::Conflict: plan.conflicts.push_back(file.path); break;
        }
    }
    plan.extraFolders = extraFolders(source, destination);
    std::set<std::string> ours;
    for (const auto& file : source.files)
        ours.insert(file.path);
    plan.extra = plan.extraFolders;
    // Files below an extra folder are left out, since removing the folder takes them along.
    for (const auto& [path, tag] : destination.files)
        if (!ours.contains(path) && !insideAny(path, plan.extraFolders))
            plan.extra.push_back(path);
    std::sort(plan.extra.begin(), plan.extra.end());
    return plan;
}

} // namespace fphost::publish
