// The web's check: its rows, and a row's fix.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/main_window.h"

namespace fphost {

namespace {

using nlohmann::json;

json rowsJson(const std::vector<CheckRow>& rows)
{
    // An explicit array, so that a check that finds nothing answers [] and not null.
    json out = json::array();
    for (const auto& row : rows)
        out.push_back({{"page", row.page},
                       {"line", row.line},
                       {"start", row.start},
                       {"length", row.length},
                       {"severity", severityText(row.severity)},
                       {"text", row.text},
                       {"source", row.source},
                       {"fix", row.fix ? json(row.fix->caption) : json(nullptr)}});
    return out;
}

json webCheck(RequestContext& context, const json&)
{
    return {{"rows", rowsJson(context.window.checkWeb())}};
}

// Applies the fix of one row and answers with the rows the window holds afterwards, without
// calling checkWeb itself. A client should take its next row number from this reply, as the rows
// may differ from those it had before.
json reportFix(RequestContext& context, const json& r)
{
    context.window.applyCheckFix(offsetArgument(r, "row"));
    return {{"rows", rowsJson(context.window.checkRows())}};
}

json reportShow(RequestContext& context, const json& r)
{
    // Showing a row changes no list, so the reply carries no rows and the numbers the client holds
    // stay usable.
    context.window.showCheckRow(offsetArgument(r, "row"));
    return json::object();
}

} // namespace

const RequestTable& checkRequests()
{
    static const RequestTable table = {
        {"web.check", webCheck},
        {"report.fix", reportFix},
        {"report.show", reportShow},
    };
    return table;
}

} // namespace fphost
