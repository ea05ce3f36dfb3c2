// Publishing the open web: its plan, and the publish with its confirmations and progress.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/main_window.h"
#include "platform/automation.h"
#include "platform/errors.h"

namespace fphost {

namespace {

using nlohmann::json;

json planOf(const publish::Plan& plan)
{
    return {{"new", plan.newFiles}, {"folders", plan.folders},     {"changed", plan.changed},
            {"conflicts", plan.conflicts}, {"extra", plan.extra}, {"unchanged", plan.unchanged}};
}

json failuresOf(const std::vector<publish::Failure>& failures)
{
    json out = json::array();
    for (const auto& failure : failures)
        out.push_back({{"path", failure.path}, {"text", failure.text}});
    return out;
}

json publishPlan(RequestContext& context, const json& r)
{
    const auto web = context.window.app().ActiveWeb();
    // The web is tested before "to" is read, so without an open web the reply names that problem
    // even when "to" is missing too.
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    return planOf(planPublish(*web, textArgument(r, "to")).plan);
}

json webPublish(RequestContext& context, const json& r)
{
    // "to" is required, while a request without "deleteExtra" counts as false.
    const auto outcome = context.window.publishWeb({textArgument(r, "to"), flagArgument(r, "deleteExtra")});
    // No outcome is answered with the same four keys as a real one, with empty lists and
    // "cancelled" true, so a client reads both replies the same way.
    if (!outcome)
        return {{"sent", json::array()}, {"deleted", json::array()}, {"failed", json::array()}, {"cancelled", true}};
    return {{"sent", outcome->sent},
            {"deleted", outcome->deleted},
            {"failed", failuresOf(outcome->failed)},
            {"cancelled", outcome->cancelled}};
}

} // namespace

const RequestTable& publishRequests()
{
    // The keys are the "cmd" texts a client sends; renaming one changes the protocol, not just
    // this table.
    static const RequestTable table = {
        {"publish.plan", publishPlan},
        {"web.publish", webPublish},
    };
    return table;
}

} // namespace fphost
