#pragma once
// The add-in's commands: one row per control of its menu and toolbar, in the order they are
// built. Each row says how its control looks and what a click on it does; the connection
// builds and binds the controls from these rows and the dispatch reads the same rows.
#include <array>

namespace tolvari {

inline constexpr const char* kMenuCaption = "&Tolvari E-Commerce";
inline constexpr const char* kToolbarName = "Tolvari";
inline constexpr int kMenuItemId = 1;
// Hosts older than this get the menu only.
inline constexpr double kToolbarHostVersion = 5.0;

// Where a command's control goes: an item of the popup menu, or a button of the toolbar.
enum class CommandBarPlace { Menu, Toolbar };

// What a click does. ShowDialog runs the open-web check first and may show frmSetup instead.
enum class CommandAction { ShowDialog, SignUp, LogIn, Help };

struct CommandRow {
    const char* commandObject; // the command object's name; its handler appends "_Click"
    CommandBarPlace place;
    const char* caption;
    const char* tooltip;  // menu items only; nullptr leaves the host's default
    bool beginGroup;      // a group line before the item
    const char* picture;  // toolbar buttons only, below the install folder
    const char* onAction; // nullptr when not set
    CommandAction action;
    const char* form;     // the dialog of a ShowDialog command
};

// Menu items carry a tag: the regional date and time, " ", and their number in the menu
// counted from 1. Toolbar buttons get no style, tag or tooltip of their own.
inline constexpr std::array<CommandRow, 16> kCommands{{
    {"AddToCart", CommandBarPlace::Menu, "&Add To Cart", "Insert code to add an item to shopping cart.",
     false, nullptr, nullptr, CommandAction::ShowDialog, "frmAddToCart"},
    {"ViewCart", CommandBarPlace::Menu, "&View Cart", "Insert code to view shopping cart.", false,
     nullptr, nullptr, CommandAction::ShowDialog, "frmViewCart"},
    {"Search", CommandBarPlace::Menu, "&Search", "Insert code for search link.", false, nullptr,
     nullptr, CommandAction::ShowDialog, "frmSearch"},
    {"QuickSearch", CommandBarPlace::Menu, "&Quick Search", "Insert code for a quick search link.",
     false, nullptr, nullptr, CommandAction::ShowDialog, "frmQuickSearch"},
    {"DrivenSearch", CommandBarPlace::Menu, "&Driven Search", "Insert code for a driven search link.",
     false, nullptr, nullptr, CommandAction::ShowDialog, "frmDrivenSearch"},
    {"QuickForm", CommandBarPlace::Menu, "Quick &Form", "Insert code for a quick form.", false,
     nullptr, nullptr, CommandAction::ShowDialog, "frmQuickForm"},
    {"StoreProps", CommandBarPlace::Menu, "&Store Properties", "Store Properties.", true, nullptr,
     nullptr, CommandAction::ShowDialog, "frmSetup"},
    {"SignUp", CommandBarPlace::Menu, "Si&gn Up", "Sign Up.", false, nullptr, nullptr,
     CommandAction::SignUp, nullptr},
    {"Login", CommandBarPlace::Menu, "&Log in", "Log In.", false, nullptr, nullptr,
     CommandAction::LogIn, nullptr},
    {"Help", CommandBarPlace::Menu, "&Help", "Help.", false, nullptr, nullptr, CommandAction::Help,
     nullptr},
    {"AddToCartT", CommandBarPlace::Toolbar, "Add To Cart", nullptr, false, "\\icons\\addtocart.gif",
     "AddToCart_Click", CommandAction::ShowDialog, "frmAddToCart"},
    {"ViewCartT", CommandBarPlace::Toolbar, "View Cart", nullptr, false, "\\icons\\viewcart.gif",
     nullptr, CommandAction::ShowDialog, "frmViewCart"},
    {"SearchT", CommandBarPlace::Toolbar, "Search", nullptr, false, "\\icons\\search.gif", nullptr,
     CommandAction::ShowDialog, "frmSearch"},
    {"QuickSearchT", CommandBarPlace::Toolbar, "Quick Search", nullptr, false,
     "\\icons\\quicksearch.gif", nullptr, CommandAction::ShowDialog, "frmQuickSearch"},
    {"DrivenSearchT", CommandBarPlace::Toolbar, "Driven Search", nullptr, false,
     "\\icons\\drivensearch.gif", nullptr, CommandAction::ShowDialog, "frmDrivenSearch"},
    {"QuickFormT", CommandBarPlace::Toolbar, "Quick Form", nullptr, false, "\\icons\\quickform.gif",
     nullptr, CommandAction::ShowDialog, "frmQuickForm"},
}};

// The form every ShowDialog command falls back to when the open web has no properties file.
inline constexpr const char* kSetupForm = "frmSetup";

} // namespace tolvari
