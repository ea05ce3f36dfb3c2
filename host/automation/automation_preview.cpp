// The Preview view's page: scripts run in it and clicks on it, each answered by the preview.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/main_window.h"
#include "platform/errors.h"

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kNotInPreview = "The page is not in the Preview view.";

// The preview of the open page, rendered and loaded.
PagePreview& renderedPreview(const RequestContext& context)
{
    auto* preview = context.openPage().shownPreview();
    if (!preview)
        throw fp::HostError(kNotInPreview);
    if (preview->loading())
        throw fp::HostError(kPreviewSilent);
    return *preview;
}

json previewEval(RequestContext& context, const json& r)
{
    const std::string expression = textArgument(r, "expression");
    context.answer = renderedPreview(context).startEvaluation(expression);
    return json::object();
}

json previewClick(RequestContext& context, const json& r)
{
    const std::string selector = textArgument(r, "selector");
    context.answer = renderedPreview(context).startClick(selector);
    return json::object();
}

} // namespace

const RequestTable& previewRequests()
{
    static const RequestTable table = {
        {"preview.eval", previewEval},
        {"preview.click", previewClick},
    };
    return table;
}

} // namespace fphost
