#pragma once
// The per-user settings mirror of a web's store properties: application "TolvariFP",
// section = the web's Url. The password is kept only in protected form.
#include "addin_runtime/setting_values.h"
#include "store/store_properties.h"

#include <string>
#include <utility>
#include <vector>

namespace tolvari::store {

inline constexpr const char* kKeyUserName = "strUserName";
inline constexpr const char* kKeyPassword = "strPassword";
inline constexpr const char* kKeyItemFile = "ItemFile";
inline constexpr const char* kKeyItemFileType = "ItemFileType";
inline constexpr const char* kKeyRemoveHeaders = "RemoveHeaders";
inline constexpr const char* kKeyRemoveQuotes = "RemoveQuotes";

// The stored password in clear; "" when none is stored or it cannot be unprotected.
std::string ReadStoredPassword(const std::string& section);

std::string ReadStoreSetting(const std::string& section, const std::string& key,
                             const std::string& fallback = "");

// What one command writes into a web's section, in the order set and committed together: one
// transaction, and nothing written for a value that is stored as it is already.
class SectionUpdate {
public:
    explicit SectionUpdate(std::string section);
    SectionUpdate& set(const char* key, std::string value);
    // Protects the password (an empty one is stored as ""); a stored value that already
    // protects this password is kept.
    SectionUpdate& setPassword(const std::string& password);
    void commit();

private:
    std::string section_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// How the merchant ID is read: the dialogs show and send it without surrounding blanks (a
// missing one reads as ""); Log In sends it as stored.
enum class MerchantIdReading { Trimmed, AsStored };
std::string ReadMerchantId(const std::string& section, MerchantIdReading reading);

// The stored password, or when none is stored the one typed unsaved since the host started.
std::string ReadPasswordOrUnsaved(const std::string& section);

// The item file settings, with both flags read by the given rule.
struct ItemFileSettings {
    std::string ItemFile;
    std::string ItemFileType;
    bool RemoveHeaders = false;
    bool RemoveQuotes = false;
};
ItemFileSettings ReadItemFileSettings(const std::string& section, FlagReading flags);

// A web without properties file: the four texts empty and both flags "0".
void blankStoreSettings(const std::string& section);
// The values read from the web's file; the two flags are left as they are.
void mirrorFileValues(const std::string& section, const StoreProperties& fromFile);

} // namespace tolvari::store
