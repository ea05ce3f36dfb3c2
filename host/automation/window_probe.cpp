/*
 * Turns a menu bar into JSON by walking its actions in order and descending into submenus by
 * recursion. It only reads the widgets, so the result is a snapshot of their state at the call.
 */
#include "host/automation/window_probe.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace fphost {

namespace {

using nlohmann::json;

json describeItems(const QList<QAction*>& actions)
{
    json items = json::array();
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // text() is the caption as set, including any "&" that marks a mnemonic.
        json item = {{"caption", action->text().toStdString()},
                     {"enabled", action->isEnabled()},
                     {"checkable", action->isCheckable()},
                     {"checked", action->isChecked()}};
        // Only an entry that opens a submenu gets "items"; an empty submenu still has the key,
        // with an empty array.
        if (const QMenu* sub = action->menu())
            item["items"] = describeItems(sub->actions());
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

json describeMenus(const QMenuBar& menuBar)
{
    json menus = json::array();
    for (const QAction* action : menuBar.actions()) {
        const QMenu* menu = action->menu();
        menus.push_back({{"caption", action->text().toStdString()},
                         {"items", menu ? describeItems(menu->actions()) : json::array()}});
    }
    return menus;
}

} // namespace fphost
