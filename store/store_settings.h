#pragma once
// The per-user settings mirror of a web's store properties: application "TolvariFP",
// section = the web's Url. The password is kept only in protected form.
#include "store/store_properties.h"

#include <string>

namespace tolvari::store {

inline constexpr const char* kKeyUserName = "strUserName";
inline constexpr const char* kKeyPassword = "strPassword";
inline constexpr const char* kKeyItemFile = "ItemFile";
inline constexpr const char* kKeyItemFileType = "ItemFileType";
inline constexpr const char* kKeyRemoveHeaders = "RemoveHeaders";
inline constexpr const char* kKeyRemoveQuotes = "RemoveQuotes";

// The stored password in clear; "" when none is stored or it cannot be unprotected.
std::string ReadStoredPassword(const std::string& section);
// Protects the password (an empty one is stored as "") and writes it.
void SaveStoredPassword(const std::string& section, const std::string& password);

std::string ReadStoreSetting(const std::string& section, const std::string& key,
                             const std::string& fallback = "");
void SaveStoreSetting(const std::string& section, const std::string& key, const std::string& value);

// A web without properties file: the four texts empty and both flags "0".
void blankStoreSettings(const std::string& section);
// The values read from the web's file; the two flags are left as they are.
void mirrorFileValues(const std::string& section, const StoreProperties& fromFile);

} // namespace tolvari::store
