// The host as a whole: what is open, and quitting.
#include "host/automation/automation_handlers.h"

#include "host/window/main_window.h"

namespace fphost {

namespace {

using nlohmann::json;

json hostState(RequestContext& context, const json&)
{
    auto web = context.window.app().ActiveWeb();
    auto& page = context.window.page();
    // All four keys are present whatever is open, with null for what is not. Both arms of each
    // choice are wrapped in json because the operator needs one common type.
    return {{"version", context.window.app().Version()},
            {"activeWeb", web ? json(web->Url()) : json(nullptr)},
            {"activePage", page.page().isOpen() ? json(page.page().relativePath()) : json(nullptr)},
            {"view", page.page().isOpen() ? json(viewName(page.view())) : json(nullptr)}};
}

json quit(RequestContext& context, const json&)
{
    // Only asks for the end: the host quits once the reply is written, so the client still gets
    // this answer.
    context.quit();
    return json::object();
}

} // namespace

const RequestTable& hostRequests()
{
    static const RequestTable table = {
        {"host", hostState},
        {"quit", quit},
    };
    return table;
}

} // namespace fphost
