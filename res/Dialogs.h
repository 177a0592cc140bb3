#pragma once

#include <array>
#include <span>
#include <string_view>

#include "res/ResourceIds.h"

// The dialog templates. Positions and sizes are in dialog units of the template's font; the
// dialogs convert them with wxWindow::ConvertDialogToPixels.
namespace res {

enum class DialogControl {
    Icon,
    Static,
    PushButton,
    DefaultPushButton,
    Edit,
    Tree,
};

// Window style of a template.
enum DialogStyle : unsigned {
    kDialogCaption = 1u << 0,
    kDialogSystemMenu = 1u << 1,
    kDialogModalFrame = 1u << 2,
    kDialogSizingBorder = 1u << 3,
    kDialogMinimiseBox = 1u << 4,
    kDialogMaximiseBox = 1u << 5,
    kDialogHiddenAtCreation = 1u << 6,
};

// Style of one control.
enum ControlStyle : unsigned {
    kControlHidden = 1u << 0,
    kControlTabStop = 1u << 1,
    kControlNoPrefix = 1u << 2,     // "&" is shown as it is
    kControlTransparent = 1u << 3,  // drawn on the dialog's background
    kControlMultiLine = 1u << 4,
    kControlWantReturn = 1u << 5,  // Return inserts a new line
    kControlOemConvert = 1u << 6,
    kControlTrackSelect = 1u << 7,  // hot-tracks the item under the mouse
};

constexpr int kNoControlId = -1;

struct DialogItem {
    DialogControl kind;
    int id;  // kNoControlId for a static nobody addresses
    int x;
    int y;
    int width;
    int height;
    std::string_view text;
    unsigned style;  // ControlStyle bits
    int icon;        // icon resource shown by an Icon item, else 0
};

struct DialogTemplate {
    int id;
    std::string_view title;
    std::string_view fontFace;
    int fontPoints;
    int width;
    int height;
    unsigned style;  // DialogStyle bits
    std::span<const DialogItem> items;
};

// The About box's product line and rights-holder line; the second half of the rights line is a
// link that writes a mail to the maker.
inline constexpr std::string_view kProductLine = "Tabrino 1.0 版";
inline constexpr std::string_view kRightsHolderLabel = "版权所有";
inline constexpr std::string_view kRightsHolderName = "© 2026 Zentrop";
inline constexpr std::string_view kContactAddress = "tabrino@zentrop.example";

inline constexpr std::array kAboutItems{
    DialogItem{DialogControl::Icon, kNoControlId, 19, 17, 20, 20, "", 0, IDI_MAINFRAME},
    DialogItem{DialogControl::Static, kNoControlId, 42, 32, 119, 8, kProductLine, kControlNoPrefix,
               0},
    DialogItem{DialogControl::Static, kNoControlId, 39, 51, 35, 8, kRightsHolderLabel,
               kControlTransparent, 0},
    DialogItem{DialogControl::DefaultPushButton, IDOK, 177, 10, 50, 14, "确定", kControlTabStop, 0},
    DialogItem{DialogControl::Static, IDC_ABOUT_LINK, 81, 51, 109, 8, kRightsHolderName,
               kControlTransparent, 0},
};

inline constexpr DialogTemplate kAboutDialog{IDD_ABOUTBOX,
                                             "关于 Tabrino",
                                             "宋体",
                                             9,
                                             234,
                                             79,
                                             kDialogCaption | kDialogSystemMenu | kDialogModalFrame,
                                             kAboutItems};

inline constexpr std::array kPageSourceItems{
    DialogItem{DialogControl::DefaultPushButton, IDOK, 287, 7, 42, 14, "OK",
               kControlHidden | kControlTabStop, 0},
    DialogItem{DialogControl::PushButton, IDCANCEL, 287, 24, 42, 14, "Cancel",
               kControlHidden | kControlTabStop, 0},
    DialogItem{DialogControl::Edit, IDC_SOURCE_EDIT, 7, 35, 223, 147, "",
               kControlTabStop | kControlMultiLine | kControlWantReturn | kControlOemConvert, 0},
};

inline constexpr DialogTemplate kPageSourceDialog{IDD_PAGE_SOURCE,
                                                  "HTML源文件",
                                                  "宋体",
                                                  9,
                                                  336,
                                                  229,
                                                  kDialogCaption | kDialogSystemMenu |
                                                      kDialogSizingBorder | kDialogMinimiseBox |
                                                      kDialogMaximiseBox | kDialogHiddenAtCreation,
                                                  kPageSourceItems};

inline constexpr std::array kFavoritePaneItems{
    DialogItem{DialogControl::Tree, IDC_FAVORITE_TREE, 0, 0, 166, 263, "Tree1",
               kControlTabStop | kControlTrackSelect, 0},
};

inline constexpr DialogTemplate kFavoritePaneDialog{IDD_FAVORITE_PANE,
                                                    "",
                                                    "宋体",
                                                    9,
                                                    166,
                                                    263,
                                                    kDialogCaption | kDialogSystemMenu |
                                                        kDialogSizingBorder | kDialogMinimiseBox |
                                                        kDialogHiddenAtCreation,
                                                    kFavoritePaneItems};

}  // namespace res
