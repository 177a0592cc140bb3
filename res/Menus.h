#pragma once

#include <wx/menu.h>
#include <wx/string.h>

#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace res {

enum class MenuItemKind {
    Normal,
    Check,  // shows a tick that the frame's update-UI handler sets
    Radio,  // shows a radio mark that the frame's update-UI handler sets
    Separator,
};

struct MenuItemDef {
    int id;                 // 0 for a separator
    std::string_view text;  // UTF-8, "&" before the mnemonic, "\t" before the key's name
    MenuItemKind kind;
    bool greyed;  // disabled as built
};

struct PopupDef {
    std::string_view title;
    std::span<const MenuItemDef> items;
};

// The popups of menu 128 (the menu bar), 130 (the tray menu) or 132 (the toolbar's drop-down
// menus); empty for any other id.
std::span<const PopupDef> MenuPopups(int menuId);

using MenuPopup = std::pair<wxString, std::unique_ptr<wxMenu>>;

// A fresh copy of a menu's popups, titled as in the menu, each item carrying its command's
// prompt as its help string. The key names after "\t" are only shown: the popups are meant
// for PopupMenu, which installs no accelerator, since the frame handles the keys of
// accelerator table 128 itself (a wxMenuBar would make them accelerators of its frame).
std::vector<MenuPopup> BuildMenu(int menuId);

}  // namespace res
