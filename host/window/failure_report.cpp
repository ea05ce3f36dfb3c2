/*
 * Turns an error raised by an action into one message box and a plain false for the caller.
 */
#include "host/window/failure_report.h"

#include "host/webs/page_store.h"
#include "platform/services.h"

#include <exception>

namespace fphost {

void tellFailure(const std::string& message)
{
    fp::MsgBox(message, fp::MsgButtons::Ok, fp::MsgIcon::Critical, kHostTitle);
}

bool reportingFailures(const std::function<void()>& action, const std::string& what)
{
    try {
        action();
        return true;
    } catch (const PageChangedSinceRead&) {
        // No box is shown, but the caller still learns that the action did not finish.
        return false;
    } catch (const std::exception& e) {
        tellFailure(what + e.what());
        return false;
    }
}

} // namespace fphost
