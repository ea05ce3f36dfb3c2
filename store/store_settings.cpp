/*
 * Reads and writes one web's section of the per-user settings, unprotecting the password on
 * reading and protecting it on writing. Reads go through ReadStoreSetting. The writers collect
 * their values in a SectionUpdate, which stores nothing until commit() hands them over in one
 * call. The unsaved password in the shared add-in state is used when the section yields none.
 */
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

SectionUpdate::SectionUpdate(std::string section) : section_(std::move(section)) {}

SectionUpdate& SectionUpdate::set(const char* key, std::string value)
{
    // Appends without looking for an earlier entry, so a key set twice is handed over twice, in
    // call order.
    values_.emplace_back(key, std::move(value));
    return *this;
}

// Compares with the value already committed, not with one queued earlier in the same update.
SectionUpdate& SectionUpdate::setPassword(const std::string& password)
{
    // Protection draws a fresh nonce each time: only the clear texts tell whether it changed.
    if (!password.empty() && ReadStoredPassword(section_) == password)
        return *this;
    // An empty password is always queued: a stored value that cannot be unprotected also reads as
    // "" and would otherwise look blank already and stay.
    return set(kKeyPassword, password.empty() ? "" : fp::protectSecret(password));
}

void SectionUpdate::commit()
{
    fp::Settings().SaveSettings(kAppName, section_, values_);
    // When SaveSettings throws, the values stay queued; after a success the object can collect a
    // new set.
    values_.clear();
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
    SectionUpdate(section)
        .set(kKeyUserName, "")
        .setPassword("")
        .set(kKeyItemFile, "")
        .set(kKeyItemFileType, "")
        .set(kKeyRemoveHeaders, kFlagClear)
        .set(kKeyRemoveQuotes, kFlagClear)
        .commit();
}

void mirrorFileValues(const std::string& section, const StoreProperties& fromFile)
{
    SectionUpdate(section)
        .set(kKeyUserName, fromFile.MerchantId)
        .setPassword(fromFile.Password)
        .set(kKeyItemFile, fromFile.ItemFile)
        .set(kKeyItemFileType, fromFile.ItemFileType)
        .commit();
}

} // namespace tolvari::store
