/*
 * Holds the program's menus as constant tables and builds wx menus from them on demand. MenuPopups
 * picks the table for a menu id; BuildMenu walks it, and BuildPopup and AppendItem turn each
 * definition into a wx item, with the help string looked up in the string table by command. The
 * tables are never changed, so state such as ticks or added favourites lives only in the menus
 * built from them.
 */
#include "res/Menus.h"

#include <array>

#include "res/ResourceIds.h"
#include "res/StringTable.h"

namespace res {
namespace {

// These helpers are constexpr so that the tables below can be compile-time constants. Only Greyed
// sets the flag that AppendItem uses to disable an item.
constexpr MenuItemDef Item(int id, std::string_view text) {
    return {id, text, MenuItemKind::Normal, false};
}
constexpr MenuItemDef Check(int id, std::string_view text) {
    return {id, text, MenuItemKind::Check, false};
}
constexpr MenuItemDef Radio(int id, std::string_view text) {
    return {id, text, MenuItemKind::Radio, false};
}
constexpr MenuItemDef Greyed(int id, std::string_view text) {
    return {id, text, MenuItemKind::Normal, true};
}
// AppendItem decides on the kind and returns early for separators, so the id 0 and the empty text
// never reach a wxMenuItem.
constexpr MenuItemDef kSeparator{0, "", MenuItemKind::Separator, false};

constexpr std::array kFileItems{
    Item(ID_NEW_WINDOW, "新窗口(&N)\tCtrl+N"),
    kSeparator,
    Item(ID_OPEN_URL, "打开(&O)...\tCtrl+O"),
    kSeparator,
    Item(ID_SAVE_AS, "另存为(&A)...\tCtrl+S"),
    Greyed(ID_SAVE_PAGE, "保存(&S)"),
    kSeparator,
    Item(ID_CLOSE_PAGE, "关闭当前页(&C)\tCtrl+F4"),
    Item(ID_CLOSE_ALL_PAGES, "关闭所有页(&A)\tCtrl+F8"),
    Item(ID_REOPEN_CLOSED_PAGE, "重新打开关闭的页(&R)\tCtrl+Shift+T"),
    kSeparator,
    Check(ID_SET_DEFAULT_BROWSER, "设为默认浏览器(&D)"),
    kSeparator,
    Item(ID_APP_EXIT, "退出(&X)\tCtrl+Q"),
};

constexpr std::array kEditItems{
    Item(ID_SELECT_ALL, "全选(&U)\tCtrl+A"), kSeparator,
    Item(ID_CUT, "剪切(&T)\tCtrl+X"),        Item(ID_COPY, "复制(&C)\tCtrl+C"),
    Item(ID_PASTE, "粘贴(&P)\tCtrl+V"),      kSeparator,
    Item(ID_EDIT_FIND, "查找(&F)\tCtrl+F"),
};

constexpr std::array kViewItems{
    Check(ID_VIEW_TOOLBAR, "工具栏(&T)"),
    Check(ID_VIEW_STATUS_BAR, "状态栏(&S)"),
    Check(ID_VIEW_ADDRESS_BAR, "地址栏(&A)"),
    Check(ID_FULL_SCREEN, "全屏显示(&U)\tF11"),
    kSeparator,
    Check(ID_VIEW_PAGE_TITLE, "页面标题(&T)"),
    kSeparator,
    Check(ID_ACTIVATE_NEW_WINDOW, "总是激活新窗口(&N)"),
    kSeparator,
    Item(ID_DOWNLOADS, "下载(&D)"),
    Item(ID_VIEW_HISTORY, "历史记录(&H)\tCtrl+H"),
    Item(ID_INTERNET_OPTIONS, "Internet选项(&O)..."),
};

constexpr std::array kFavoritesItems{
    Item(ID_ADD_FAVORITE, "添加到收藏夹(&A)"),
    Item(ID_ORGANIZE_FAVORITES, "整理收藏夹(&O)"),
    Item(ID_IMPORT_EXPORT_FAVORITES, "导入和导出(&I)..."),
};

constexpr std::array kHelpItems{
    Item(ID_APP_ABOUT, "关于 Tabrino(&A)..."),
};

// Each PopupDef only views its item array, so the arrays must outlive it; at namespace scope they
// last as long as the program. The order here is the order in which BuildMenu returns the popups.
constexpr std::array kMainMenu{
    PopupDef{"文件(&F)", kFileItems}, PopupDef{"编辑(&E)", kEditItems},
    PopupDef{"查看(&V)", kViewItems}, PopupDef{"收藏(&A)", kFavoritesItems},
    PopupDef{"帮助(&H)", kHelpItems},
};

// Commands shared with the main menu keep the same id, so they get the same prompt even where the
// label differs, as with ID_APP_ABOUT.
constexpr std::array kTrayItems{
    Item(ID_SHOW_MAIN_WINDOW, "显示主窗体(&M)"),
    kSeparator,
    Item(ID_CLOSE_ALL_PAGES, "关闭所有页(&A)\tCtrl+F8"),
    kSeparator,
    Item(ID_APP_ABOUT, "关于(&A)..."),
    kSeparator,
    Item(ID_APP_EXIT, "退出(&X)"),
};

constexpr std::array kTrayMenu{PopupDef{"SysTray", kTrayItems}};

// wx joins neighbouring radio items into one group, so the five sizes must stay together: a
// separator or a plain item between them would split the group in two.
constexpr std::array kFontItems{
    Radio(ID_ZOOM_LARGEST, "最大(&G)"),
    Radio(ID_ZOOM_LARGER, "较大(&L)"),
    // The only text size with a key of its own, from the browser key table.
    Radio(ID_ZOOM_MEDIUM, "中(&M)\tCtrl+0"),
    Radio(ID_ZOOM_SMALLER, "较小(&S)"),
    Radio(ID_ZOOM_SMALLEST, "最小(&A)"),
};

constexpr std::array kFavorityItems{
    Item(ID_FAVORITES_PLACEHOLDER, "MM"),
};

constexpr std::array kDropDownMenus{
    PopupDef{"Font", kFontItems},
    PopupDef{"Favority", kFavorityItems},
};

// With no default case, a compiler can warn when a new kind is not handled. Normal leaves the
// switch and shares the final return.
wxItemKind WxKind(MenuItemKind kind) {
    switch (kind) {
        case MenuItemKind::Check:
            return wxITEM_CHECK;
        case MenuItemKind::Radio:
            return wxITEM_RADIO;
        case MenuItemKind::Separator:
            return wxITEM_SEPARATOR;
        case MenuItemKind::Normal:
            break;
    }
    return wxITEM_NORMAL;
}

// wx asserts on item ids past 0x7FFF, a limit of 16-bit platforms only: on GTK an item keeps
// the whole int. Most commands lie above it, so the item is made under a neutral id and
// renumbered before it joins the menu.
constexpr int kNeutralItemId = 0;

// PromptOf gives an empty string for a command without a string table entry, such as the five text
// sizes, and the item then simply has no help text.
void AppendItem(wxMenu& menu, const MenuItemDef& def) {
    if (def.kind == MenuItemKind::Separator) {
        menu.AppendSeparator();
        return;
    }
    // The menu owns its items once appended.
    auto* const item =
        new wxMenuItem(&menu, kNeutralItemId, wxString::FromUTF8(def.text.data(), def.text.size()),
                       wxString::FromUTF8(PromptOf(def.id)), WxKind(def.kind));
    item->SetId(def.id);
    menu.Append(item);
    // Items start enabled, so only greyed ones need a call; in these tables that is ID_SAVE_PAGE
    // alone.
    if (def.greyed) {
        item->Enable(false);
    }
}

std::unique_ptr<wxMenu> BuildPopup(const PopupDef& popup) {
    auto menu = std::make_unique<wxMenu>();
    for (const MenuItemDef& def : popup.items) {
        AppendItem(*menu, def);
    }
    return menu;
}

}  // namespace

// The spans view constant tables and stay valid for the whole run. Resource numbers repeat between
// kinds (128 is also a bitmap and an icon), so the id must be a menu's.
std::span<const PopupDef> MenuPopups(int menuId) {
    switch (menuId) {
        case IDR_MAIN_MENU:
            return kMainMenu;
        case IDR_TRAY_MENU:
            return kTrayMenu;
        case IDR_DROPDOWN_MENUS:
            return kDropDownMenus;
        default:
            return {};
    }
}

// The caller owns the menus through the returned pairs and must keep them while a popup is
// showing. IDR_DROPDOWN_MENUS gives two pairs, "Font" with five items and then "Favority" with
// one; an unknown id gives an empty span and so an empty vector.
std::vector<MenuPopup> BuildMenu(int menuId) {
    std::vector<MenuPopup> popups;
    for (const PopupDef& popup : MenuPopups(menuId)) {
        popups.emplace_back(wxString::FromUTF8(popup.title.data(), popup.title.size()),
                            BuildPopup(popup));
    }
    return popups;
}

}  // namespace res
