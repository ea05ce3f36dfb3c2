#include "store/store_settings.h"

#include "addin_runtime/addin_state.h"
#include "platform/errors.h"
#include "platform/secrets.h"
#include "platform/settings.h"

namespace tolvari::store {

namespace {
constexpr const char* kFlagClear = "0";
// A missing merchant ID reads as one blank, which trimming empties.
constexpr const char* kMerchantIdDefault = " ";
}

std::string ReadStoreSetting(const std::string& section, const std::string& key,
                             const std::string& fallback)
{
    return fp::Settings().GetSetting(kAppName, section, key, fallback);
}

void SaveStoreSetting(const std::string& section, const std::string& key, const std::string& value)
{
    fp::Settings().SaveSetting(kAppName, section, key, value);
}

std::string ReadStoredPassword(const std::string& section)
{
    const auto stored = ReadStoreSetting(section, kKeyPassword);
    if (stored.empty())
        return {};
    try {
        return fp::unprotectSecret(stored);
    } catch (const fp::SecretError&) {
        // A lost per-user key or an altered value: as if no password was saved.
        return {};
    }
}

void SaveStoredPassword(const std::string& section, const std::string& password)
{
    SaveStoreSetting(section, kKeyPassword, password.empty() ? "" : fp::protectSecret(password));
}

std::string ReadMerchantId(const std::string& section, MerchantIdReading reading)
{
    if (reading == MerchantIdReading::AsStored)
        return ReadStoreSetting(section, kKeyUserName);
    return TrimBlanks(ReadStoreSetting(section, kKeyUserName, kMerchantIdDefault));
}

std::string ReadPasswordOrUnsaved(const std::string& section)
{
    auto password = ReadStoredPassword(section);
    return password.empty() ? addinState().UnsavedPassword : password;
}

ItemFileSettings ReadItemFileSettings(const std::string& section, FlagReading flags)
{
    return {ReadStoreSetting(section, kKeyItemFile), ReadStoreSetting(section, kKeyItemFileType),
            FlagFromSetting(ReadStoreSetting(section, kKeyRemoveHeaders), flags),
            FlagFromSetting(ReadStoreSetting(section, kKeyRemoveQuotes), flags)};
}

void blankStoreSettings(const std::string& section)
{
    SaveStoreSetting(section, kKeyUserName, "");
    SaveStoredPassword(section, "");
    SaveStoreSetting(section, kKeyItemFile, "");
    SaveStoreSetting(section, kKeyItemFileType, "");
    SaveStoreSetting(section, kKeyRemoveHeaders, kFlagClear);
    SaveStoreSetting(section, kKeyRemoveQuotes, kFlagClear);
}

void mirrorFileValues(const std::string& section, const StoreProperties& fromFile)
{
    SaveStoreSetting(section, kKeyUserName, fromFile.MerchantId);
    SaveStoredPassword(section, fromFile.Password);
    SaveStoreSetting(section, kKeyItemFile, fromFile.ItemFile);
    SaveStoreSetting(section, kKeyItemFileType, fromFile.ItemFileType);
}

} // namespace tolvari::store
