#pragma once
// The store properties file: a working copy in the per-user working folder, and the web
// copy in the open web's root folder, which is the master.
#include "platform/objectmodel.h"
#include "store/store_properties.h"

#include <optional>
#include <string>

namespace tolvari::store {

std::string workingCopyPath();

// True when the web's root folder lists the file under exactly its name (case-sensitive).
bool webHasPropertiesFile(const fp::Web& web);

// Why a value cannot go into the file, or nullopt when it can: a merchant ID or item file
// that Windows-1252 cannot hold or that holds CR or LF, or a saved password that
// Windows-1252 cannot hold or whose scrambled form would hold CR or LF.
std::optional<std::string> refusalFor(const StoreProperties& properties, bool savePassword,
                                      const std::string& key);

// Writes the working copy atomically: line 2 is the scrambled password when savePassword,
// an empty line otherwise. Raises fp::Error on any failure.
void writeWorkingCopy(const StoreProperties& properties, bool savePassword, const std::string& key);
// Adds the working copy to the web's root folder with overwrite, creating or replacing the
// web copy.
void addWorkingCopyToWeb(fp::Web& web);

// Replaces the working copy by the web copy: copied from the folder of a disk web, fetched
// from a server web. Raises fp::Error on any failure.
void fetchProperties(const fp::Web& web);

// Reads the working copy's four lines and unscrambles the password (flags left at "0").
StoreProperties readWorkingCopy(const std::string& key);

} // namespace tolvari::store
