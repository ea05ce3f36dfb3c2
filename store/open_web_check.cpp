#include "store/open_web_check.h"

#include "addin/store_service.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "store/properties_file.h"
#include "store/store_settings.h"

#include <exception>

namespace tolvari::store {

namespace {

constexpr const char* kNoWebMessage =
    "It appears that you do not have a web site open.\r\n"
    "Please open a web before using any of the Tolvari features.";
constexpr const char* kErrorTitle = "Error";
constexpr const char* kNoActiveWeb = "No web is open.";

bool loadStoreProperties(const fp::Web& web)
{
    const bool found = webHasPropertiesFile(web);
    const auto section = web.Url();
    if (!found) {
        blankStoreSettings(section);
        return false;
    }
    fetchProperties(web);
    mirrorFileValues(section, readWorkingCopy(ScramblerKey()));
    return true;
}

} // namespace

bool CheckParamExist(fp::Application& app, bool& NoWebOpen)
{
    try {
        const auto web = app.ActiveWeb();
        if (!web)
            throw fp::HostError(kNoActiveWeb);
        const bool found = loadStoreProperties(*web);
        NoWebOpen = false;
        return found;
    } catch (const std::exception&) {
        fp::MsgBox(kNoWebMessage, fp::MsgButtons::Ok, fp::MsgIcon::Critical, kErrorTitle);
        NoWebOpen = true;
        return false;
    }
}

} // namespace tolvari::store
