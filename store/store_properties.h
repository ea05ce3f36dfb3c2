#pragma once
// One web's store configuration, as kept in its properties file and mirrored in the
// per-user settings. Values are UTF-8 text.
#include <string>

namespace tolvari::store {

inline constexpr const char* kPropertiesFileName = "TolvariPropertiesFP.tvx";

// The item file value that says the merchant has none.
inline constexpr const char* kNoItemFile = "NONE";

inline constexpr const char* kTypeTab = "Tab";
inline constexpr const char* kTypeSemicolon = "Semicolon";
inline constexpr const char* kTypeComma = "Comma";

struct StoreProperties {
    std::string MerchantId;
    std::string Password;     // clear text; scrambled only inside the file
    std::string ItemFile;     // full local path, "", or "NONE"
    std::string ItemFileType; // "Tab", "Semicolon" or "Comma"
    std::string RemoveHeaders = "0"; // settings only, never in the file
    std::string RemoveQuotes = "0";  // settings only, never in the file
};

} // namespace tolvari::store
