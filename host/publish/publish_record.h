#pragma once
// The record of the last publish of a web to one destination: for each file the digest of the
// bytes sent and the destination's tag after sending. It lives in the per-user state folder
// ($XDG_STATE_HOME/fphost/publish/...), one private file (0600) for each folder of the web, each
// replaced atomically, so a file's entry is kept the moment the file is sent at the cost of
// rewriting only its folder's entries.
#include "host/publish/publish_plan.h"

#include <map>
#include <string>

namespace fphost::publish {

class RecordStore {
public:
    // The record of publishing the web at `webUrl` to `destination`.
    RecordStore(const std::string& webUrl, const std::string& destination);

    // Raises fp::HostError naming the file that cannot be read.
    Record load();
    void keep(const std::string& path, const RecordEntry& entry);
    // Keeps them all, writing each folder's file once.
    void keepAll(const Record& entries);
    void forget(const std::string& path);

private:
    void write(const std::string& folder);

    std::string folder_;
    // folder path → file name → entry
    std::map<std::string, std::map<std::string, RecordEntry>> entries_;
};

// The hex SHA-256 digest of the bytes.
std::string digestOf(const std::string& bytes);

} // namespace fphost::publish
