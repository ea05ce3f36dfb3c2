// The command bars as the model holds them, and clicks on their buttons.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/bar_view.h"
#include "host/window/main_window.h"
#include "platform/errors.h"

#include <algorithm>

namespace fphost {

namespace {

using nlohmann::json;

// Declared ahead because the two functions call each other: a bar describes its controls, and a
// popup among them describes its own bar.
json describeControl(const fp::CommandBarControl& control);

json describeControls(const HostBar& bar)
{
    // Made an array explicitly, since a default json value is null and a bar without controls
    // would then give null instead of [].
    json controls = json::array();
    for (auto& control : bar.controls()->all())
        controls.push_back(describeControl(*control));
    return controls;
}

json describeControl(const fp::CommandBarControl& control)
{
    // Every control gets the same keys. Style and picture stay null and controls stays [] unless a
    // branch below fills them, so a control that is neither button nor popup still has the full
    // shape.
    json described = {{"type", static_cast<int>(control.Type())},
                      {"id", control.Id()},
                      {"caption", control.Caption()},
                      {"tooltip", control.TooltipText()},
                      {"tag", control.Tag()},
                      {"beginGroup", control.BeginGroup()},
                      {"onAction", control.OnAction()},
                      {"temporary", control.Temporary()},
                      {"style", nullptr},
                      {"picture", nullptr},
                      {"controls", json::array()}};
    if (auto* button = dynamic_cast<const HostButton*>(&control)) {
        described["style"] = static_cast<int>(button->Style());
        // A button without a picture keeps the null set above.
        if (auto picture = button->picture())
            described["picture"] = picture->path();
    } else if (auto* popup = dynamic_cast<const HostPopup*>(&control)) {
        // Recurses one level per nested popup, so the reply mirrors the menu tree: a button two
        // popups deep sits in the controls of the controls.
        described["controls"] = describeControls(*popup->bar());
    }
    return described;
}

json describeBars(const HostCommandBars& bars)
{
    json list = json::array();
    for (auto& bar : bars.bars())
        list.push_back({{"name", bar->Name()},
                        {"visible", bar->Visible()},
                        {"temporary", bar->Temporary()},
                        {"controls", describeControls(*bar)}});
    return list;
}

json bars(RequestContext& context, const json&)
{
    return {{"bars", describeBars(*context.window.app().bars())}};
}

// Follows the captions from the bar down to one button and clicks it through the bar view. Each
// step that fails throws, and runRequest makes the error reply from it.
json barsClick(RequestContext& context, const json& r)
{
    const std::string barName = textArgument(r, "bar");
    const json& path = argument(r, "path");
    // The empty path needs its own test, because all_of is true for an empty array. Checking the
    // strings here gives this message instead of the json library's type error from the conversion
    // below.
    if (!path.is_array() || path.empty() ||
        !std::all_of(path.begin(), path.end(), [](const json& caption) { return caption.is_string(); }))
        throw fp::HostError("\"path\" must be a list of captions.");
    auto& bars = *context.window.app().bars();
    // An empty bar name means the menu bar. The static cast checks nothing at run time: it relies
    // on every bar in this collection being a HostBar.
    auto bar = barName.empty() ? bars.menuBar() : std::static_pointer_cast<HostBar>(bars.Item(barName));
    auto control = findControl(*bar, path.get<std::vector<std::string>>());
    if (!control)
        throw fp::HostError("There is no control " + path.dump() + " on the bar \"" + bar->Name() + "\".");
    auto button = std::dynamic_pointer_cast<HostButton>(control);
    if (!button)
        throw fp::HostError("The control " + path.dump() + " is a popup, not a button.");
    // The click reports a failing handler as text, empty when it went well; throwing it on turns
    // the reply into an error.
    const std::string failure = context.window.barView().click(button);
    if (!failure.empty())
        throw fp::HostError("The click handler failed: " + failure);
    return json::object();
}

} // namespace

const RequestTable& barRequests()
{
    static const RequestTable table = {
        {"bars", bars},
        {"bars.click", barsClick},
    };
    return table;
}

} // namespace fphost
