/*
 * Checks the favourites pane as a real window: where it appears, when it stores its rectangle,
 * what a selection opens and how the item under the pointer is drawn. A test puts files into a
 * temporary folder, opens a pane on it and acts through the tree, simulated keys or a simulated
 * pointer. Addresses the pane opens are collected in a list by the callback handed to it. The
 * window manager answers in its own time, so steps that depend on it wait with PumpUntil, and
 * simulated keys need the pane active and its tree focused first.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "favorites/FavoritePane.h"
#include "favorites/FolderTreeCtrl.h"
#include "favorites/TreeHotTrack.h"
#include "platform/ProfileStore.h"
#include "tests/support/common/WxTestEnvironment.h"
#include "tests/ui/favorites/FavoritesFixture.h"

namespace {

using favtest::ChildByText;
using testsupport::PumpUntil;

// Message boxes are answered at once and written down instead of waiting for a click.
class MessageCatcher : public wxModalDialogHook {
  public:
    // The hook works for as long as the object lives, so the scope of a catcher decides which
    // dialogs it answers.
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }

    std::vector<std::string> messages;

  protected:
    // Any result other than wxID_NONE becomes the answer of ShowModal, and the dialog is never
    // shown. wxID_NONE lets other kinds of dialog run as usual.
    int Enter(wxDialog* dialog) override {
        if (const auto* const box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Turns edges into position and size: left 300, top 150, right 620, bottom 510 becomes 320 by 360
// at 300,150.
wxRect ToWx(const platform::Rect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

class FavoritePaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store = std::make_unique<platform::ProfileStore>(folder / "config/Tabrino.conf");
        folder.Make("Favorites/");
        // The window manager activates the test frame once it has mapped it, which would take
        // the keyboard from a pane shown before.
        ASSERT_TRUE(PumpUntil([] { return testsupport::WxTestEnvironment::Frame()->IsActive(); }));
    }
    // The pane's callback writes into this object's list, so the pane has to go before the members
    // do.
    void TearDown() override { Close(); }

    std::string Favorites() const { return folder / "Favorites"; }

    void Open() {
        pane = new CFavoritePane(testsupport::WxTestEnvironment::Frame(), Favorites(), *store,
                                 [this](const std::string& url) { opened.push_back(url); });
    }
    // Destroy only schedules a top-level window for deletion. The idle pass carries that out now,
    // so that the old pane is really gone before the next one opens. Without an open pane this
    // does nothing, so tests may close it earlier.
    void Close() {
        if (pane != nullptr) {
            pane->Destroy();
            pane = nullptr;
            wxTheApp->ProcessIdle();
        }
    }
    // What a restart finds: a new store over the same file and a new pane.
    void Restart() {
        Close();
        // The new store is built while the old one still exists, as the path is read from the old
        // one.
        store = std::make_unique<platform::ProfileStore>(store->Path());
        Open();
    }

    // Returns false if the pane does not reach the wanted rectangle in time. The rectangle is
    // compared as a whole, so the window manager must have settled both place and size.
    bool ShowAt(const wxRect& rect) {
        pane->Present();
        return PumpUntil([&] { return pane->IsShownOnScreen() && pane->GetRect() == rect; });
    }
    // Moves the pane as the user would, and lets the program catch up.
    bool MoveTo(const wxRect& rect) {
        pane->SetSize(rect);
        return PumpUntil([&] { return pane->GetRect() == rect; });
    }

    // Reads through a second store opened on the same file, so only values that reached the disk
    // count, not those the pane's store merely holds in memory. A missing value reads as -1.
    platform::Rect Stored() const {
        const platform::ProfileStore onDisk(store->Path());
        const auto read = [&](const char* value) {
            return onDisk.GetProfileInt(CFavoritePane::kSection, value, -1);
        };
        return {read("NormalLeft"), read("NormalTop"), read("NormalRight"), read("NormalBottom")};
    }

    // Brought to the front as the program does; the window manager then gives it the keyboard.
    void Activate() {
        // The order matters: the tree can hold the keyboard focus only once its window is the
        // active one, and simulated keys go to whatever has the focus.
        pane->Raise();
        ASSERT_TRUE(PumpUntil([&] { return pane->IsActive(); }));
        pane->GetTree()->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return pane->GetTree()->HasFocus(); }));
    }

    // Looks at the root level only. A missing item is recorded as a test failure and gives an
    // invalid id.
    wxTreeItemId Item(const std::string& text) const {
        return ChildByText(*pane->GetTree(), pane->GetTree()->GetRootItem(), text);
    }

    favtest::TempFolder folder;
    std::unique_ptr<platform::ProfileStore> store;
    // Not owned by a smart pointer: wx windows are removed with Destroy, which Close calls.
    CFavoritePane* pane = nullptr;
    std::vector<std::string> opened;
};

// What Stored returns when none of the four values has been written, since each then reads as its
// default of -1.
constexpr platform::Rect kNothingStored{-1, -1, -1, -1};

TEST_F(FavoritePaneTest, FirstShowingIsTheDefaultRectangle) {
    Open();
    EXPECT_FALSE(pane->IsShown());
    EXPECT_TRUE(pane->GetTitle().empty());
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)))
        << pane->GetRect().x << "," << pane->GetRect().y << " " << pane->GetSize().x << "x"
        << pane->GetSize().y;
    EXPECT_EQ(pane->GetSize(), wxSize(250, 300));
    // The tree fills the client area less a pixel on every side.
    EXPECT_TRUE(PumpUntil([&] {
        // One pixel on both sides takes two from the width and two from the height.
        return pane->GetTree()->GetRect() ==
               wxRect(wxPoint(1, 1), pane->GetClientSize() - wxSize(2, 2));
    }));
}

// First the close box stores a moved rectangle. Then the pane is moved elsewhere and dismissed by
// key, and the stored values must still be those of the close box.
TEST_F(FavoritePaneTest, CloseBoxStoresTheRectangleEscapeAndEnterDoNot) {
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    const wxRect moved(300, 150, 320, 360);
    ASSERT_TRUE(MoveTo(moved));
    pane->Close();
    EXPECT_FALSE(pane->IsShown());
    // Stored as edges: 300 + 320 = 620 and 150 + 360 = 510.
    EXPECT_EQ(Stored(), (platform::Rect{300, 150, 620, 510}));

    for (const int key : {WXK_ESCAPE, WXK_RETURN}) {
        pane->Present();
        ASSERT_TRUE(PumpUntil([&] { return pane->IsShownOnScreen(); }));
        // A place different from the stored one, as otherwise a key that stored the rectangle
        // would go unnoticed.
        ASSERT_TRUE(MoveTo(wxRect(200, 100, 300, 300)));
        Activate();
        wxUIActionSimulator keyboard;
        keyboard.Char(key);
        ASSERT_TRUE(PumpUntil([&] { return !pane->IsShown(); })) << key;
        EXPECT_EQ(Stored(), (platform::Rect{300, 150, 620, 510})) << key;
    }

    Restart();
    // The new pane must come up at the rectangle from the close box, not at the default and not
    // where the keys dismissed it.
    EXPECT_TRUE(ShowAt(moved));
}

// Nothing was stored before, so all four values must still be missing after the pane is closed as
// an icon.
TEST_F(FavoritePaneTest, ClosingWhileMinimisedStoresNothing) {
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    pane->Iconize();
    ASSERT_TRUE(PumpUntil([&] { return pane->IsIconized(); }));
    pane->Close();
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(Stored(), kNothingStored);
}

TEST_F(FavoritePaneTest, RectangleOffEveryScreenComesBackOnOne) {
    // The four edges describe a pane of 200 by 250, far beyond the screens. The size must survive
    // while the position is brought inside the first display's client area.
    store->WriteProfileInt(CFavoritePane::kSection, "NormalLeft", 20000);
    store->WriteProfileInt(CFavoritePane::kSection, "NormalTop", 20000);
    store->WriteProfileInt(CFavoritePane::kSection, "NormalRight", 20200);
    store->WriteProfileInt(CFavoritePane::kSection, "NormalBottom", 20250);
    Open();
    pane->Present();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(PumpUntil([&] {
        return pane->IsShownOnScreen() && pane->GetSize() == wxSize(200, 250) &&
               screen.Contains(pane->GetRect());
    })) << pane->GetRect().x
        << "," << pane->GetRect().y;
}

TEST_F(FavoritePaneTest, ArrowKeysOpenShortcutsAndUnfoldFolders) {
    folder.Make("Favorites/A/inner.url", favtest::Shortcut("http://127.0.0.1:1/inner"));
    folder.Make("Favorites/b.url", favtest::Shortcut("http://127.0.0.1:1/b"));
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    CFolderTreeCtrl* const tree = pane->GetTree();
    // A selection by the program counts as well.
    tree->SelectItem(Item("b"));
    // The address is handed on with the line end it has in the file, so the expected text ends in
    // CR LF.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:1/b\r\n"}));
    EXPECT_EQ(pane->SelectedPath(), Favorites() + "/b.url");

    Activate();
    wxUIActionSimulator keyboard;
    // Folders come before shortcuts, so A is the row above b. Reaching it unfolds it and opens
    // nothing, which is why the count stays at one.
    keyboard.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return tree->IsExpanded(Item("A")); }));
    EXPECT_EQ(pane->SelectedPath(), Favorites() + "/A");
    EXPECT_EQ(opened.size(), 1u);
    // With A unfolded, the next row down is its child inner, no longer b.
    keyboard.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.back(), "http://127.0.0.1:1/inner\r\n");
    EXPECT_EQ(pane->SelectedPath(), Favorites() + "/A/inner.url");
}

TEST_F(FavoritePaneTest, ShortcutTextDecidesWhatOpens) {
    // One shortcut file and what selecting it must lead to: the addresses opened and the messages
    // shown. Both lists are empty where nothing is to happen.
    struct Case {
        std::string file;
        std::string text;
        std::vector<std::string> opens;
        std::vector<std::string> messages;
    };
    // The address ends with its own line, so the Modified line after it is not part of it. BASEURL
    // serves when there is no URL line. A readable file with neither opens nothing and says
    // nothing, while a file that cannot be read gives a message.
    const std::vector<Case> cases = {
        {"old",
         "[InternetShortcut]\r\nURL=http://127.0.0.1:1/old\r\nModified=B0C1\r\n",
         {"http://127.0.0.1:1/old\r\n"},
         {}},
        {"based",
         "[DEFAULT]\r\nBASEURL=http://127.0.0.1:1/base\r\n",
         {"http://127.0.0.1:1/base\r\n"},
         {}},
        {"plain", "[InternetShortcut]\r\nIconIndex=0\r\n", {}, {}},
        {"gone", "", {}, {"无法读取数据！"}},
    };
    for (const Case& each : cases) {
        folder.Make("Favorites/" + each.file + ".url", each.text);
    }
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    // Deleted after the tree was filled.
    folder.Remove("Favorites/gone.url");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.file);
        opened.clear();
        // A fresh catcher for each case starts with no messages and is unregistered when the case
        // ends.
        MessageCatcher catcher;
        pane->GetTree()->SelectItem(Item(each.file));
        EXPECT_EQ(opened, each.opens);
        EXPECT_EQ(catcher.messages, each.messages);
    }
}

// Closing the pane only hides it, so the next ShowPane must return the same window with its tree
// as it was.
TEST_F(FavoritePaneTest, ShowPaneKeepsOnePaneWithItsUnfoldedFolders) {
    folder.Make("Favorites/A/inner.url", favtest::Shortcut("http://127.0.0.1:1/inner"));
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // ShowPane is given no folder. Pointing HOME at the temporary folder makes the Favorites
    // folder in it the one shown; the former value is put back at the end.
    setenv("HOME", folder.Path().c_str(), 1);
    std::vector<std::string> first;
    CFavoritePane* const shown =
        CFavoritePane::ShowPane(testsupport::WxTestEnvironment::Frame(),
                                [&first](const std::string& url) { first.push_back(url); });
    ASSERT_NE(shown, nullptr);
    // Handing the pane to the fixture lets Item work on it and TearDown destroy it.
    pane = shown;
    ASSERT_TRUE(PumpUntil([&] { return pane->IsShownOnScreen(); }));
    EXPECT_EQ(pane->GetTree()->RootPath(), Favorites() + "/");
    // Selecting a folder also unfolds it, the state that has to outlast the closing.
    pane->GetTree()->SelectItem(Item("A"));
    ASSERT_TRUE(pane->GetTree()->IsExpanded(Item("A")));
    pane->Close();

    std::vector<std::string> second;
    EXPECT_EQ(CFavoritePane::ShowPane(testsupport::WxTestEnvironment::Frame(),
                                      [&second](const std::string& url) { second.push_back(url); }),
              shown);
    ASSERT_TRUE(PumpUntil([&] { return pane->IsShownOnScreen(); }));
    EXPECT_TRUE(pane->GetTree()->IsExpanded(Item("A")));
    // The latest opener is the one used.
    wxTreeItemIdValue cookie;
    // inner is the only entry of A, so the first child is the shortcut. Its address must reach the
    // second callback and not the first.
    pane->GetTree()->SelectItem(pane->GetTree()->GetFirstChild(Item("A"), cookie));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"http://127.0.0.1:1/inner\r\n"}));
    setenv("HOME", home.c_str(), 1);
}

TEST_F(FavoritePaneTest, ShowFolderSelectsAndUnfoldsAFolderOfItsOwnRootOnly) {
    folder.Make("Favorites/A/B/inner.url", favtest::Shortcut("http://127.0.0.1:1/inner"));
    folder.Make("Elsewhere/A/B/inner.url", favtest::Shortcut("http://127.0.0.1:1/inner"));
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    CFolderTreeCtrl* const tree = pane->GetTree();
    // The other root holds the same A/B on purpose: the names alone would match, so only a
    // comparison of the roots can refuse it.
    EXPECT_FALSE(pane->ShowFolder(folder / "Elsewhere", {"A", "B"}));
    EXPECT_FALSE(tree->IsExpanded(Item("A")));
    EXPECT_FALSE(pane->ShowFolder(Favorites(), {"A", "missing"}));
    // A slash at the end of the root makes no difference.
    ASSERT_TRUE(pane->ShowFolder(Favorites() + "/", {"A", "B"}));
    EXPECT_EQ(pane->SelectedPath(), Favorites() + "/A/B");
    EXPECT_TRUE(tree->IsExpanded(tree->GetSelection()));
    // Selecting folders along the way must not open any of the shortcuts in them.
    EXPECT_TRUE(opened.empty());
}

TEST_F(FavoritePaneTest, TheItemUnderThePointerShowsInTheThemesLinkColourUnderlined) {
    folder.Make("Favorites/A/inner.url", favtest::Shortcut("http://127.0.0.1:1/inner"));
    folder.Make("Favorites/b.url", favtest::Shortcut("http://127.0.0.1:1/b"));
    Open();
    ASSERT_TRUE(ShowAt(ToWx(CFavoritePane::kDefaultRect)));
    CFolderTreeCtrl* const tree = pane->GetTree();
    tree->Expand(Item("A"));
    const TreeHotTrack* const hot = pane->GetHotTrack();
    ASSERT_NE(hot, nullptr);
    // The window manager is done with a pane it has activated, so the pointer's moves are ours;
    // the tree has placed its items once it has been idle.
    Activate();
    wxTheApp->ProcessIdle();
    // Moves the real pointer just inside the item's text and waits until the pane has noticed. The
    // bounding rectangle is relative to the tree, while the simulator wants screen coordinates.
    const auto pointAt = [&](const wxTreeItemId& item) {
        wxRect row;
        tree->GetBoundingRect(item, row, true);
        wxUIActionSimulator().MouseMove(tree->ClientToScreen(row.GetPosition() + wxPoint(4, 4)));
        return PumpUntil([&] { return hot->HotItem() == item; });
    };
    const wxTreeItemId inner = ChildByText(*tree, Item("A"), "inner");
    ASSERT_TRUE(pointAt(inner));
    EXPECT_EQ(tree->GetItemTextColour(inner), wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
    EXPECT_TRUE(tree->GetItemFont(inner).GetUnderlined());
    // An invalid font means the item has no look of its own and is drawn like the rest of the
    // tree.
    EXPECT_FALSE(tree->GetItemFont(Item("b")).IsOk());

    ASSERT_TRUE(pointAt(Item("b")));
    // Leaving an item must take away its colour and font again, not just set them to the usual
    // values.
    EXPECT_FALSE(tree->GetItemTextColour(inner).IsOk());
    EXPECT_FALSE(tree->GetItemFont(inner).IsOk());
    // A hot item that goes with its folder leaves nothing behind to draw.
    ASSERT_TRUE(pointAt(ChildByText(*tree, Item("A"), "inner")));
    tree->Collapse(Item("A"));
    // Checked without waiting: collapsing deletes the children, so an id kept any longer would
    // refer to an item that is gone.
    EXPECT_FALSE(hot->HotItem().IsOk());
    // Tracking must still work after the hot item has vanished.
    ASSERT_TRUE(pointAt(Item("b")));
    EXPECT_TRUE(opened.empty());
}

}  // namespace
