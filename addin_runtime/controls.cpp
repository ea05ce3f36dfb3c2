/*
 * Forwards each control's action to the matching platform service, which is asked for anew at
 * every call, so the controls hold only their own text.
 */
#include "addin_runtime/controls.h"

#include "platform/services.h"

namespace tolvari {

void HotLink::DoClick()
{
    fp::addressOpener().open(address_);
}

bool CommonDialog::ShowOpen()
{
    auto chosen = fp::fileOpenDialog().open(Filter);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

std::string InternetTransfer::OpenURL(const std::string& address)
{
    return fp::urlFetcher().get(address);
}

} // namespace tolvari
