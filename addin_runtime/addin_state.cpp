/*
 * Keeps the shared state and the host connection in function-local statics, built on first use.
 * OpenWeb goes through hostApplication, so a missing connection is reported before a missing web.
 */
#include "addin_runtime/addin_state.h"

#include "addin_runtime/messages.h"
#include "platform/errors.h"

namespace tolvari {

namespace {
std::shared_ptr<fp::Application>& connectedApplication()
{
    static std::shared_ptr<fp::Application> app;
    return app;
}
} // namespace

AddinState& addinState()
{
    static AddinState state;
    return state;
}

std::shared_ptr<fp::Application> hostApplication()
{
    // A copy of the pointer, so the caller's application stays alive even if the connection is
    // cleared meanwhile.
    auto app = connectedApplication();
    if (!app)
        throw fp::HostError(kNotConnected);
    return app;
}

NoWebOpenError::NoWebOpenError() : fp::HostError(fp::kNoWebOpen) {}

std::shared_ptr<fp::Web> OpenWeb()
{
    auto web = hostApplication()->ActiveWeb();
    if (!web)
        throw NoWebOpenError();
    return web;
}

void setHostApplication(std::shared_ptr<fp::Application> app)
{
    connectedApplication() = std::move(app);
}

} // namespace tolvari
