/*
 * Finds the installation folder and reads from it, or from the per-user settings, the values the
 * store addresses and help pages need.
 */
#include "addin_runtime/store_service.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/install_config.h"
#include "platform/install.h"
#include "platform/settings.h"

namespace tolvari {

namespace {
// Not a web's section: web sections are named by a web's Url.
constexpr const char* kReferralSection = "Referral";
constexpr const char* kReferralKey = "RefID";
constexpr const char* kDefaultReferral = "FPEXT";

// Its address lies in the module this code is linked into, which is how InstallFolder learns that
// module's folder; a function from another library would lead to that library's folder.
void anchorInModule() {}
} // namespace

std::string InstallFolder()
{
    return fp::moduleFolderOf(reinterpret_cast<const void*>(&anchorInModule));
}

std::string StoreBase()
{
    return loadInstallConfig(InstallFolder()).StoreBaseAddress;
}

std::string ScramblerKey()
{
    return loadInstallConfig(InstallFolder()).ScramblerKey;
}

std::string ReferralValue()
{
    return fp::Settings().GetSetting(kAppName, kReferralSection, kReferralKey, kDefaultReferral);
}

std::string HelpPath(const std::string& backslashName)
{
    return fp::installPath(InstallFolder(), backslashName);
}

} // namespace tolvari
