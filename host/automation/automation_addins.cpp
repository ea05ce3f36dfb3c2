// The registered add-ins: their list, connecting and disconnecting them.
#include "host/automation/automation_handlers.h"

#include "host/addins/addin_loader.h"
#include "host/automation/automation_request.h"

namespace fphost {

namespace {

using nlohmann::json;

// The loader raises a HostError when the add-ins could not be read, so this never answers with an
// empty list in that case; an empty list means that no add-in is registered.
json addins(RequestContext& context, const json&)
{
    json list = json::array();
    for (auto& record : context.loader().records()) {
        json entry = {{"progId", record.progId}, {"description", record.description}, {"connected", record.connected}};
        // The key appears only for a record that holds an error text, so a client tests for the
        // key itself.
        if (!record.error.empty())
            entry["error"] = record.error;
        list.push_back(entry);
    }
    return {{"addins", list}};
}

json addinConnect(RequestContext& context, const json& r)
{
    // The loader is reached before the argument is read, so without add-ins that is the error
    // reported, whatever the progId.
    context.loader().connect(textArgument(r, "progId"));
    return json::object();
}

json addinDisconnect(RequestContext& context, const json& r)
{
    context.loader().disconnect(textArgument(r, "progId"));
    return json::object();
}

} // namespace

const RequestTable& addinRequests()
{
    static const RequestTable table = {
        {"addins", addins},
        {"addin.connect", addinConnect},
        {"addin.disconnect", addinDisconnect},
    };
    return table;
}

} // namespace fphost
