/*
 * Keeps what was last sent to a destination as small JSON files, one for each folder of the web,
 * with a copy in memory. Changes go into the copy first, and then the whole file of the folder
 * concerned is written from it. For that reason load must run before the first change: otherwise
 * the rewritten file would hold only the new entries and lose the stored ones.
 */
#include "host/publish/publish_record.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "platform/private_files.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fphost::publish {

namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr const char* kRecordSuffix = ".json";

// "news/old/a.htm" gives "news/old" and "a.htm"; a file in the root, such as "index.htm", gives an
// empty folder.
std::pair<std::string, std::string> folderAndName(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string readWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in)
        throw fp::HostError("The record of the last publish " + file.string() + " cannot be read.");
    return bytes.str();
}

} // namespace

std::string digestOf(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" give different digests.
// The first 32 hex digits name the folder, so any address becomes a valid folder name.
RecordStore::RecordStore(const std::string& webUrl, const std::string& destination)
    : folder_(fp::workingFolder("fphost") + "/publish/" + digestOf(webUrl + '\n' + destination).substr(0, 32))
{
}

Record RecordStore::load()
{
    entries_.clear();
    Record record;
    std::error_code error;
    // Nothing has been published there yet: the empty record makes planning treat each file as a
    // first time.
    if (!std::filesystem::is_directory(folder_, error))
        return record;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (entry.path().extension() != kRecordSuffix)
            continue;
        try {
            const auto data = nlohmann::json::parse(readWhole(entry.path()));
            // The web folder's path is read from the content, since the file's name is only a
            // digest of it.
            const std::string folder = data.at("folder").get<std::string>();
            for (const auto& [name, sent] : data.at("files").items()) {
                RecordEntry kept{sent.at(0).get<std::string>(), sent.at(1).get<std::string>()};
                entries_[folder][name] = kept;
                // The root's files have no leading '/', so the keys match the paths in the source
                // listing.
                record[folder.empty() ? name : folder + "/" + name] = kept;
            }
        } catch (const nlohmann::json::exception& e) {
            throw fp::HostError("The record of the last publish " + entry.path().string() +
                                " cannot be read: " + e.what() + ".");
        }
    }
    return record;
}

void RecordStore::keep(const std::string& path, const RecordEntry& entry)
{
    const auto [folder, name] = folderAndName(path);
    entries_[folder][name] = entry;
    write(folder);
}

void RecordStore::keepAll(const Record& entries)
{
    std::set<std::string> folders;
    for (const auto& [path, entry] : entries) {
        const auto [folder, name] = folderAndName(path);
        entries_[folder][name] = entry;
        folders.insert(folder);
    }
    // Written only after all entries are in memory: ten files from one folder cost one rewrite,
    // where keep would cost ten.
    for (const auto& folder : folders)
        write(folder);
}

void RecordStore::forget(const std::string& path)
{
    const auto [folder, name] = folderAndName(path);
    // Nothing is written when the path had no entry.
    if (entries_[folder].erase(name))
        write(folder);
}

void RecordStore::write(const std::string& folder)
{
    nlohmann::json files = nlohmann::json::object();
    // Each value is a pair, digest then tag, and load reads them back by position.
    for (const auto& [name, entry] : entries_[folder])
        files[name] = {entry.digest, entry.tag};
    const nlohmann::json data = {{"folder", folder}, {"files", files}};
    try {
        // The folder is made on writing, not in the constructor, so merely planning a publish
        // leaves nothing on disk.
        fp::preparePrivateFolder(folder_);
        // Not flushed: the record only spares work and tells a conflict; one lost to a crash makes
        // the next publish compare the destination's bytes instead.
        fp::AtomicFile file(folder_ + "/" + digestOf(folder).substr(0, 32) + kRecordSuffix, kPrivateFileMode,
                            fp::Durability::Unflushed);
        file.write(data.dump());
        file.replaceTarget();
    } catch (const fp::FileError& e) {
        throw fp::HostError(std::string("The record of the publish cannot be kept: ") + e.what());
    }
}

} // namespace fphost::publish
