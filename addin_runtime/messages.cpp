/*
 * Shows errors in a stop box, and runs work so that a std::exception it raises becomes such a box
 * instead of reaching the caller.
 */
#include "addin_runtime/messages.h"

#include "platform/services.h"

#include <exception>

namespace tolvari {

void ShowStop(const std::string& text, const std::string& title)
{
    fp::MsgBox(text, fp::MsgButtons::Ok, fp::MsgIcon::Critical, title);
}

void RunReportingErrors(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ShowStop(error.what(), kAppTitle);
    }
}

} // namespace tolvari
