/*
 * Checks the menus built from the resource tables: their popups, item order, labels, help texts,
 * kinds and enabled state. Most tests build a menu by id, flatten or index its popups and compare
 * them with the expected commands, so a moved item shows up as a wrong position. The last part
 * needs a real window on a display: a fixture ties the main menu to a frame, real key presses are
 * simulated, and the events that arrive are recorded. It shows that the key names in the labels
 * are text and trigger nothing.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <set>
#include <vector>

#include "res/Accelerators.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

namespace res {
namespace {

std::vector<wxString> TitlesOf(const std::vector<MenuPopup>& popups) {
    std::vector<wxString> titles;
    for (const auto& [title, menu] : popups) {
        titles.push_back(title);
    }
    return titles;
}

// Collects the items of the popups in menu order without entering submenus. The pointers belong to
// the menus, so the popups must stay alive while the result is used.
std::vector<const wxMenuItem*> ItemsOf(const std::vector<MenuPopup>& popups) {
    std::vector<const wxMenuItem*> items;
    for (const auto& [title, menu] : popups) {
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            items.push_back(item);
        }
    }
    return items;
}

// Names the encoding of the literals explicitly, so the Chinese labels do not depend on the locale
// of the machine running the tests.
wxString Utf8(const char* text) {
    return wxString::FromUTF8(text);
}

TEST(Menus, MainMenuHasItsFivePopupsInOrder) {
    const auto popups = BuildMenu(IDR_MAIN_MENU);
    EXPECT_EQ(TitlesOf(popups), (std::vector{Utf8("文件(&F)"), Utf8("编辑(&E)"), Utf8("查看(&V)"),
                                             Utf8("收藏(&A)"), Utf8("帮助(&H)")}));
}

TEST(Menus, OnlySaveIsGreyed) {
    const auto popups = BuildMenu(IDR_MAIN_MENU);
    for (const wxMenuItem* item : ItemsOf(popups)) {
        if (!item->IsSeparator()) {
            // The comparison works both ways: an enabled save item fails, and so does any other
            // item that is greyed.
            EXPECT_EQ(item->IsEnabled(), item->GetId() != ID_SAVE_PAGE) << item->GetId();
        }
    }
    const wxMenuItem* const save = popups[0].second->FindItem(ID_SAVE_PAGE);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetItemLabel(), Utf8("保存(&S)"));
}

TEST(Menus, ItemsKeepTheirCommandIdsLabelsAndPrompts) {
    const auto popups = BuildMenu(IDR_MAIN_MENU);
    const wxMenu& file = *popups[0].second;
    ASSERT_EQ(file.GetMenuItemCount(), 14u);
    const wxMenuItem* const first = file.FindItemByPosition(0);
    EXPECT_EQ(first->GetId(), ID_NEW_WINDOW);
    // In a wx label the ampersand marks the mnemonic, and the text after the tab is the key shown
    // at the right edge.
    EXPECT_EQ(first->GetItemLabel(), Utf8("新窗口(&N)\tCtrl+N"));
    EXPECT_EQ(first->GetHelp(), Utf8("新建窗口"));
    const wxMenuItem* const reopen = file.FindItemByPosition(9);
    EXPECT_EQ(reopen->GetId(), ID_REOPEN_CLOSED_PAGE);
    EXPECT_EQ(reopen->GetItemLabel(), Utf8("重新打开关闭的页(&R)\tCtrl+Shift+T"));
    // Reopening sits directly after closing all pages, at positions 8 and 9.
    EXPECT_EQ(file.FindItemByPosition(8)->GetId(), ID_CLOSE_ALL_PAGES);
    const wxMenuItem* const last = file.FindItemByPosition(13);
    EXPECT_EQ(last->GetId(), ID_APP_EXIT);
    EXPECT_EQ(last->GetItemLabel(), Utf8("退出(&X)\tCtrl+Q"));
    // The label only displays Ctrl+Q. The key works through the accelerator table, so the two have
    // to be kept in step.
    EXPECT_EQ(BrowserCommandForKey(kModCtrl, 'Q'), ID_APP_EXIT);
    EXPECT_EQ(last->GetHelp(), Utf8("退出应用程序；提示保存文档"));
    for (const wxMenuItem* item : ItemsOf(popups)) {
        if (!item->IsSeparator()) {
            // The help text of an item must be its prompt from the string table. The check for
            // emptiness is needed as well, since a missing entry would give two equal empty
            // strings.
            EXPECT_EQ(item->GetHelp(), wxString::FromUTF8(PromptOf(item->GetId())));
            EXPECT_FALSE(item->GetHelp().empty()) << item->GetId();
        }
    }
}

TEST(Menus, TheFavouritesPopupEndsWithImportAndExport) {
    const auto popups = BuildMenu(IDR_MAIN_MENU);
    // Index 3 is the favourites popup, in the order that the test of the titles fixes.
    const wxMenu& favorites = *popups[3].second;
    ASSERT_EQ(favorites.GetMenuItemCount(), 3u);
    EXPECT_EQ(favorites.FindItemByPosition(0)->GetId(), ID_ADD_FAVORITE);
    EXPECT_EQ(favorites.FindItemByPosition(1)->GetId(), ID_ORGANIZE_FAVORITES);
    const wxMenuItem* const last = favorites.FindItemByPosition(2);
    EXPECT_EQ(last->GetId(), ID_IMPORT_EXPORT_FAVORITES);
    EXPECT_EQ(last->GetItemLabel(), Utf8("导入和导出(&I)..."));
    EXPECT_TRUE(last->IsEnabled());
}

TEST(Menus, OnlyTheTextSizesAreRadioAndTheViewStatesAreTicks) {
    // Sets, because one command may stand in several menus and should count once.
    std::set<int> radios;
    std::set<int> checks;
    for (const int menuId : {IDR_MAIN_MENU, IDR_TRAY_MENU, IDR_DROPDOWN_MENUS}) {
        const auto popups = BuildMenu(menuId);
        for (const wxMenuItem* item : ItemsOf(popups)) {
            if (item->IsRadio()) {
                radios.insert(item->GetId());
            } else if (item->IsCheck()) {
                checks.insert(item->GetId());
            }
        }
    }
    EXPECT_EQ(radios, (std::set{ID_ZOOM_LARGEST, ID_ZOOM_LARGER, ID_ZOOM_MEDIUM, ID_ZOOM_SMALLER,
                                ID_ZOOM_SMALLEST}));
    EXPECT_EQ(checks, (std::set{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_ADDRESS_BAR,
                                ID_VIEW_PAGE_TITLE, ID_ACTIVATE_NEW_WINDOW, ID_SET_DEFAULT_BROWSER,
                                ID_FULL_SCREEN}));
}

TEST(Menus, TextSizesFormOneRadioGroup) {
    const auto popups = BuildMenu(IDR_DROPDOWN_MENUS);
    wxMenu& font = *popups[0].second;
    // The smaller size is checked first, so that choosing the largest has something to clear. wx
    // forms a radio group from neighbouring radio items, so an ordinary item or separator between
    // the sizes would split the group and leave both checked.
    font.Check(ID_ZOOM_SMALLER, true);
    font.Check(ID_ZOOM_LARGEST, true);
    for (const int id : {ID_ZOOM_LARGER, ID_ZOOM_MEDIUM, ID_ZOOM_SMALLER, ID_ZOOM_SMALLEST}) {
        EXPECT_FALSE(font.IsChecked(id)) << id;
    }
    EXPECT_TRUE(font.IsChecked(ID_ZOOM_LARGEST));
}

TEST(Menus, OnlyTheMediumTextSizeShowsAKeyOfTheBrowserTable) {
    const auto popups = BuildMenu(IDR_DROPDOWN_MENUS);
    for (const wxMenuItem* item : popups[0].second->GetMenuItems()) {
        SCOPED_TRACE(item->GetId());
        // A tab in the label means that a key is shown, so each text size other than the medium
        // one must be without it.
        EXPECT_EQ(item->GetItemLabel().Contains("\t"), item->GetId() == ID_ZOOM_MEDIUM);
    }
    EXPECT_EQ(popups[0].second->FindItem(ID_ZOOM_MEDIUM)->GetItemLabel(), Utf8("中(&M)\tCtrl+0"));
    EXPECT_EQ(BrowserCommandForKey(kModCtrl, '0'), ID_ZOOM_MEDIUM);
}

TEST(Menus, DropDownMenusHoldTheFontPopupAndTheFavouritesPlaceholder) {
    const auto popups = BuildMenu(IDR_DROPDOWN_MENUS);
    EXPECT_EQ(TitlesOf(popups), (std::vector<wxString>{"Font", "Favority"}));
    const wxMenu& favority = *popups[1].second;
    ASSERT_EQ(favority.GetMenuItemCount(), 1u);
    EXPECT_EQ(favority.FindItemByPosition(0)->GetId(), ID_FAVORITES_PLACEHOLDER);
    EXPECT_EQ(favority.FindItemByPosition(0)->GetItemLabel(), "MM");
}

TEST(Menus, TrayMenuStartsWithShowMainWindow) {
    const auto popups = BuildMenu(IDR_TRAY_MENU);
    ASSERT_EQ(TitlesOf(popups), (std::vector<wxString>{"SysTray"}));
    const wxMenu& tray = *popups[0].second;
    // With separators at 1, 3 and 5, the seven places leave 0, 2, 4 and 6 for the entries between
    // them.
    ASSERT_EQ(tray.GetMenuItemCount(), 7u);
    EXPECT_EQ(tray.FindItemByPosition(0)->GetId(), ID_SHOW_MAIN_WINDOW);
    EXPECT_EQ(tray.FindItemByPosition(0)->GetItemLabel(), Utf8("显示主窗体(&M)"));
    for (const size_t separator : {1u, 3u, 5u}) {
        EXPECT_TRUE(tray.FindItemByPosition(separator)->IsSeparator()) << separator;
    }
    EXPECT_EQ(tray.FindItemByPosition(6)->GetId(), ID_APP_EXIT);
}

TEST(Menus, UnknownMenuHasNoPopups) {
    // A toolbar id names no menu. Both the builder and the table behind it answer with an empty
    // result.
    EXPECT_TRUE(BuildMenu(IDR_MAIN_TOOLBAR).empty());
    EXPECT_TRUE(MenuPopups(0).empty());
}

// A frame that holds the main menu's popups as the menu bar does, and counts what reaches it.
class MenuOwnerFrame : public testing::Test {
  protected:
    // Connects the popups and the recording handlers before the frame is shown, so no event can
    // slip by unrecorded.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "menus", wxDefaultPosition, wxSize(300, 200));
        popups_ = BuildMenu(IDR_MAIN_MENU);
        for (auto& [title, menu] : popups_) {
            // A menu outside a menu bar sends its commands to its invoking window, so the handler
            // below would see them.
            menu->SetInvokingWindow(frame_);
        }
        frame_->Bind(wxEVT_MENU,
                     [this](wxCommandEvent& event) { commands_.push_back(event.GetId()); });
        frame_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            // Pressing Control arrives as a key event of its own and is left out, as are keys with
            // other modifiers.
            if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() != WXK_CONTROL) {
                keys_.push_back(event.GetKeyCode());
            }
            // Passes the key on to the usual handling. If the hook kept it, no accelerator could
            // fire and the test would pass without showing anything.
            event.Skip();
        });
        // A focusable child, as the frame's page is; a bare frame gets no key events.
        auto* const panel = new wxPanel(frame_);
        frame_->Show();
        frame_->Raise();
        panel->SetFocus();
    }

    // The menus outlive the frame as members of the fixture, so they first let go of their pointer
    // to it. Destroy only schedules the deletion of a top-level window, and the yield lets pending
    // work run before the next test.
    void TearDown() override {
        for (auto& [title, menu] : popups_) {
            menu->SetInvokingWindow(nullptr);
        }
        frame_->Destroy();
        wxYield();
    }

    // Handles events until the condition holds, for at most five seconds.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const wxStopWatch watch;
        while (!condition() && watch.Time() < 5000) {
            wxYield();
            wxMilliSleep(10);
        }
        // One more round handles events that follow from the same input, such as a command caused
        // by the last key. The condition is then asked again, so a state that did not last counts
        // as a failure.
        wxYield();
        return condition();
    }

    // A plain pointer, because wx deletes the frame itself after Destroy.
    wxFrame* frame_ = nullptr;
    std::vector<MenuPopup> popups_;
    std::vector<int> commands_;
    // Key codes pressed with Control alone, in the order they arrived.
    std::vector<int> keys_;
};

TEST_F(MenuOwnerFrame, TheShownKeyNamesAreNoAccelerators) {
    // Simulated keys go to whichever window is active, so sending them earlier could type into
    // another program.
    ASSERT_TRUE(WaitFor([this] { return frame_->IsActive(); })) << "the frame never got active";
    wxUIActionSimulator simulator;
    const wxRect screenRect = frame_->GetScreenRect();
    // With the pointer over the frame, a desktop that gives the input to the window under the
    // mouse sends the keys here too.
    simulator.MouseMove(screenRect.GetLeft() + screenRect.GetWidth() / 2,
                        screenRect.GetTop() + screenRect.GetHeight() / 2);
    // Ctrl+N is shown in the label of the first file item, so an accelerator made from that label
    // would report its command.
    simulator.Char('N', wxMOD_CONTROL);
    simulator.Char(WXK_F4, wxMOD_CONTROL);
    // Both keys must have arrived before the empty command list means anything.
    ASSERT_TRUE(WaitFor([this] { return keys_.size() >= 2; }))
        << "the keys never reached the frame";
    EXPECT_EQ(keys_, (std::vector<int>{'N', WXK_F4}));
    EXPECT_TRUE(commands_.empty());
}

}  // namespace
}  // namespace res
