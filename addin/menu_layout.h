/*
 * Holds the captions, tooltips, group lines and picture paths of a popup menu and a toolbar as
 * compile-time tables, with no code to act on them.
 */
#pragma once
// What the add-in puts into the host's menu bar and toolbars.
#include <array>

namespace tolvari {

inline constexpr const char* kMenuCaption = "&Tolvari E-Commerce";
inline constexpr const char* kToolbarName = "Tolvari";
inline constexpr int kMenuItemId = 1;
inline constexpr const char* kFirstButtonAction = "AddToCart_Click";
// Hosts older than this get the menu only.
inline constexpr double kToolbarHostVersion = 5.0;

// One menu entry; the ampersand in a caption marks the letter after it as the access key, as in
// "Si&gn Up", where it is g.
struct MenuItemLayout {
    const char* caption;
    const char* tooltip;
    bool beginGroup;
};

// The size is part of the type: an eleventh entry does not compile until 10 is raised, while a
// removed one would leave a last entry with null texts.
inline constexpr std::array<MenuItemLayout, 10> kMenuItems{{
    {"&Add To Cart", "Insert code to add an item to shopping cart.", false},
    {"&View Cart", "Insert code to view shopping cart.", false},
    {"&Search", "Insert code for search link.", false},
    {"&Quick Search", "Insert code for a quick search link.", false},
    {"&Driven Search", "Insert code for a driven search link.", false},
    {"Quick &Form", "Insert code for a quick form.", false},
    {"&Store Properties", "Store Properties.", true},
    {"Si&gn Up", "Sign Up.", false},
    {"&Log in", "Log In.", false},
    {"&Help", "Help.", false},
}};

struct ToolbarButtonLayout {
    const char* caption;
    const char* picture; // below the install folder
};

inline constexpr std::array<ToolbarButtonLayout, 6> kToolbarButtons{{
    {"Add To Cart", "\\icons\\addtocart.gif"},
    {"View Cart", "\\icons\\viewcart.gif"},
    {"Search", "\\icons\\search.gif"},
    {"Quick Search", "\\icons\\quicksearch.gif"},
    {"Driven Search", "\\icons\\drivensearch.gif"},
    {"Quick Form", "\\icons\\quickform.gif"},
}};

} // namespace tolvari
