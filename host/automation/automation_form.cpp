// The add-ins' forms: their list, their controls, and the user's actions on them.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/automation/form_probe.h"

#include <QWidget>

namespace fphost {

namespace {

using nlohmann::json;

// Looks the form up anew for every request. The reference is meant for the request in hand only,
// since a form may be gone by the next one.
QWidget& namedForm(const json& r)
{
    return findForm(textArgument(r, "form"));
}

json forms(RequestContext&, const json&)
{
    return {{"forms", listForms()}};
}

json formGet(RequestContext&, const json& r)
{
    return describeForm(namedForm(r));
}

json formSet(RequestContext&, const json& r)
{
    // The whole request goes along, so that setControl can take the value from it in whatever form
    // the control needs.
    setControl(namedForm(r), textArgument(r, "control"), r);
    return json::object();
}

json formClick(RequestContext&, const json& r)
{
    clickControl(namedForm(r), textArgument(r, "control"));
    return json::object();
}

json formChoose(RequestContext&, const json& r)
{
    chooseEntry(namedForm(r), textArgument(r, "control"), r);
    return json::object();
}

json formClose(RequestContext&, const json& r)
{
    // Qt lets a widget refuse to close, and the result is not looked at: the reply says that the
    // close was asked for, not that the form is gone.
    namedForm(r).close();
    return json::object();
}

json formGeometry(RequestContext&, const json& r)
{
    // Stays empty when the request names no control, which keeps "no control given" apart from a
    // control with an empty name.
    std::optional<std::string> control;
    if (r.contains("control"))
        control = textArgument(r, "control");
    return describeGeometry(namedForm(r), control);
}

json formKey(RequestContext&, const json& r)
{
    pressKey(namedForm(r), textArgument(r, "key"));
    return json::object();
}

json treeSelect(RequestContext&, const json& r)
{
    // The path names the node within the tree control, and the "double" flag is handed on with it.
    selectTreeNode(namedForm(r), textArgument(r, "control"), textArgument(r, "path"), flagArgument(r, "double"));
    return json::object();
}

} // namespace

const RequestTable& formRequests()
{
    static const RequestTable table = {
        {"forms", forms},
        {"form.get", formGet},
        {"form.set", formSet},
        {"form.click", formClick},
        {"form.choose", formChoose},
        {"form.close", formClose},
        {"form.geometry", formGeometry},
        {"form.key", formKey},
        {"tree.select", treeSelect},
    };
    return table;
}

} // namespace fphost
