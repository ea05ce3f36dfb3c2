#pragma once
// The main window as the automation sees it: its menus as rendered, in order.
#include <nlohmann/json.hpp>

class QMenuBar;

namespace fphost {

// [{"caption", "items": [...]}] for every menu of the bar, left to right; an item is
// {"caption", "enabled", "checkable", "checked"}, and a submenu's item has its "items" too.
// Separators are left out.
nlohmann::json describeMenus(const QMenuBar& menuBar);

} // namespace fphost
