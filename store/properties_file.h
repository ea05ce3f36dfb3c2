#pragma once
// The store properties file: a working copy in the per-user working folder, and the web
// copy in the open web's root folder, which is the master. Every process of the user shares
// the one working copy: each write-and-add and each fetch-and-read holds the working folder's
// lock, so that none reads back or publishes another's.
#include "platform/objectmodel.h"
#include "platform/private_files.h"
#include "store/store_properties.h"

#include <optional>
#include <string>

namespace tolvari::store {

std::string workingCopyPath();
// Makes the working folder private again when it was opened up, with the working copy in it,
// and removes what writers that were killed left there. Raises fp::FileError.
void prepareWorkingFolder();

// True when the web's root folder holds the file under exactly its name (case-sensitive).
bool webHasPropertiesFile(const fp::Web& web);

// Why a value cannot go into the file, or nullopt when it can: a merchant ID or item file
// that Windows-1252 cannot hold or that holds CR or LF, or a saved password that
// Windows-1252 cannot hold or whose scrambled form would hold CR or LF.
std::optional<std::string> refusalFor(const StoreProperties& properties, bool savePassword,
                                      const std::string& key);

// The working folder's lock, held around each write-and-add and each fetch-and-read of the
// working copy; the writing functions ask for it. Waits a few seconds for another process,
// then raises fp::FileError.
class WorkingCopyLock {
public:
    WorkingCopyLock();

private:
    fp::FolderLock lock_;
};

// Writes the working copy atomically: line 2 is the scrambled password when savePassword,
// an empty line otherwise. Raises fp::Error on any failure.
void writeWorkingCopy(const WorkingCopyLock&, const StoreProperties& properties, bool savePassword,
                      const std::string& key);
// Adds the working copy to the web's root folder with overwrite, creating or replacing the
// web copy.
void addWorkingCopyToWeb(const WorkingCopyLock&, fp::Web& web);

// Reads the working copy's four lines and unscrambles the password (flags left at "0").
StoreProperties readWorkingCopy(const WorkingCopyLock&, const std::string& key);

// Replaces the working copy by the web copy (copied from the folder of a disk web, fetched
// from a server web), reads its four lines and unscrambles the password (flags left at "0").
// The working copy is replaced and read under the working folder's lock; a server web's copy
// is fetched before, so that a slow server keeps no other process waiting. Raises fp::Error
// on any failure.
StoreProperties fetchProperties(const fp::Web& web, const std::string& key);

} // namespace tolvari::store
