#pragma once
// What a publish must do, worked out from three listings: the web's files (each by a digest of
// its bytes), the destination's (each by the tag it gives for its content: a server's entity
// tag, a folder's size and time) and the record of the last publish to that destination (for
// each file the digest of the bytes sent and the destination's tag after sending). A file is
// left alone only when the destination is known to hold the same bytes: its tag is the one
// recorded for these bytes, or its bytes, read, are the same. A file whose destination tag is
// not the recorded one and whose bytes are neither the web's nor the ones last sent was changed
// there by someone else: a conflict.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fphost::publish {

// A file by its path below the root ("news/today.htm").
struct SourceFile {
    std::string path;
    std::string digest;
    std::uint64_t size = 0;
};

struct SourceListing {
    std::vector<std::string> folders; // every folder's path below the root
    std::vector<SourceFile> files;
};

struct DestinationListing {
    std::vector<std::string> folders;
    std::map<std::string, std::string> files; // path → tag ("" when the destination gives none)
    bool rootThere = true;
};

// What the record keeps of one file sent.
struct RecordEntry {
    std::string digest;
    std::string tag; // empty when the destination's tag after sending is not known
};
using Record = std::map<std::string, RecordEntry>;

// Reads the destination's file at `path` and gives the digest of its bytes.
using ReadDigest = std::function<std::string(const std::string& path)>;

struct Plan {
    std::vector<std::string> folders;   // to make, each after the folder it is in
    std::vector<std::string> newFiles;  // not at the destination
    std::vector<std::string> changed;   // at the destination, with bytes of an earlier publish or another's
    std::vector<std::string> unchanged; // the destination holds these bytes
    std::vector<std::string> conflicts; // changed at the destination since the last publish
    std::vector<std::string> extra;     // at the destination, not in the web: files, and folders once for all inside
    std::vector<std::string> extraFolders; // the folders of `extra`
    std::map<std::string, std::string> destinationTags; // of the files at the destination now
    Record learned; // unchanged files whose record was missing or out of date
    bool rootThere = true;
};

// Two tags name the same content: equal once a weak tag's "W/" is taken off, and not empty.
bool sameTag(const std::string& left, const std::string& right);

// `readDigest` is asked only for a file at the destination whose record does not vouch for it,
// each such file once.
Plan makePlan(const SourceListing& source, const DestinationListing& destination, const Record& record,
              const ReadDigest& readDigest);

} // namespace fphost::publish
