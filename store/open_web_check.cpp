/*
 * Looks for the properties file in the active web and brings the web's settings section into line
 * with it, turning any standard exception on the way into a message and a flag.
 */
#include "store/open_web_check.h"

#include "addin_runtime/messages.h"
#include "addin_runtime/store_service.h"
#include "store/properties_file.h"
#include "store/store_settings.h"

#include <exception>

namespace tolvari::store {

namespace {

bool loadStoreProperties(const fp::Web& web)
{
    const bool found = webHasPropertiesFile(web);
    const auto section = web.Url();
    if (!found) {
        blankStoreSettings(section);
        return false;
    }
    mirrorFileValues(section, fetchProperties(web, ScramblerKey()));
    return true;
}

} // namespace

bool CheckParamExist(fp::Application& app, bool& NoWebOpen)
{
    // A missing web is thrown as an error so that it shares one exit with failed reads: message,
    // NoWebOpen true, result false.
    try {
        const auto web = app.ActiveWeb();
        if (!web)
            throw NoWebOpenError();
        const bool found = loadStoreProperties(*web);
        NoWebOpen = false;
        return found;
    } catch (const std::exception&) {
        ShowStop(kNoWebMessage, kErrorTitle);
        NoWebOpen = true;
        return false;
    }
}

} // namespace tolvari::store
