/*
 * Drives CZtSystemTray through a backend that stands in for the notification area, so clicks,
 * menus and a lost icon can be played without a real panel. The fixture owns a FakeArea; each tray
 * gets a FakeBackend that writes what it is told into that area, where the checks read it. Input
 * goes in through HandleTrayMessage or through the listener the tray handed to Add. Commands come
 * out as menu events on the main frame, and some arrive only after Settle has pumped the event
 * loop. Tests set mainWindow themselves, since it starts out null.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/ZtSystemTray.h"
#include "res/Images.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

using testsupport::PumpUntil;

constexpr unsigned kTrayId = res::IDI_TRAY;
// An id with no menu of that number.
constexpr unsigned kMenulessId = 131;

struct MenuLine {
    std::string text;
    bool bold;
    // Lets EXPECT_EQ compare a whole popup with the expected lines in one check.
    bool operator==(const MenuLine&) const = default;
};

// What the fake notification area saw; the tray owns the backend, the test keeps this.
struct FakeArea {
    // Set to false before MakeTray to play an area that refuses the icon.
    bool embeds = true;
    bool embedded = false;
    int adds = 0;
    // The area outlives the trays made on it, so both counters add up over a whole test.
    int deletes = 0;
    wxString tooltip;
    // Kept from Add so that a test can raise mouse and embedding events as the real area would.
    TrayIconBackend::Listener listener;
    struct Popup {
        wxWindow* owner;
        std::vector<MenuLine> lines;
    };
    std::vector<Popup> popups;
    // What PopupMenu returns: the id of the picked command, or wxID_NONE for a menu closed without
    // a pick.
    int choice = wxID_NONE;
};

// Reads boldness from the GTK label behind the item, so it checks what is drawn and not only what
// wxMenu was told. An item whose child is no label, or whose label has no attributes, counts as
// not bold.
bool IsBold(const wxMenuItem& item) {
    GtkWidget* const label = gtk_bin_get_child(GTK_BIN(item.GetMenuItem()));
    PangoAttrList* const attributes =
        GTK_IS_LABEL(label) ? gtk_label_get_attributes(GTK_LABEL(label)) : nullptr;
    if (attributes == nullptr) {
        return false;
    }
    // The iterator starts at the first attribute range, so only the weight at the start of the
    // label is looked at. It belongs to the caller and must be destroyed.
    PangoAttrIterator* const at = pango_attr_list_get_iterator(attributes);
    const PangoAttribute* const weight = pango_attr_iterator_get(at, PANGO_ATTR_WEIGHT);
    const bool bold = weight != nullptr &&
                      reinterpret_cast<const PangoAttrInt*>(weight)->value >= PANGO_WEIGHT_BOLD;
    pango_attr_iterator_destroy(at);
    return bold;
}

class FakeBackend final : public TrayIconBackend {
  public:
    explicit FakeBackend(FakeArea& area) : area(area) {}

    bool Add(const wxIconBundle& icon, const wxString& tooltip, Listener listener) override {
        ++area.adds;
        area.tooltip = tooltip;
        area.listener = std::move(listener);
        // An empty icon is refused even by a willing area, so a bundle that failed to load shows
        // up as an icon that is not embedded.
        area.embedded = area.embeds && !icon.IsEmpty();
        return area.embedded;
    }
    void Delete() override {
        ++area.deletes;
        area.embedded = false;
    }
    bool IsEmbedded() const override { return area.embedded; }
    int PopupMenu(wxWindow& owner, wxMenu& menu) override {
        // Records the menu during the call and returns at once instead of showing anything, so no
        // test blocks on a popup.
        FakeArea::Popup popup{&owner, {}};
        for (const wxMenuItem* const item : menu.GetMenuItems()) {
            // Separators are left out, so the expected lists hold the commands alone and their
            // indexes can differ from menu positions.
            if (!item->IsSeparator()) {
                popup.lines.push_back({item->GetItemLabel().utf8_string(), IsBold(*item)});
            }
        }
        area.popups.push_back(std::move(popup));
        return area.choice;
    }

  private:
    // The area must outlive the backend; in the fixture it is declared before the tray and so
    // destroyed after it.
    FakeArea& area;
};

class TrayTest : public testing::Test {
  protected:
    void SetUp() override {
        mainFrame = new wxFrame(nullptr, wxID_ANY, "main");
        // Collects the id of each menu command that reaches the main frame, in order of arrival.
        mainFrame->Bind(wxEVT_MENU,
                        [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    }

    void TearDown() override {
        // The tray goes before the frame it may point to. Destroy only schedules the deletion of a
        // top-level window, so the event loop is pumped for a moment to let it happen.
        tray.reset();
        mainFrame->Destroy();
        PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    // Replaces any earlier tray on the same area. The lambda reads mainWindow each time it is
    // called, so a test may set or clear the window after this. The icon image is the same for
    // every iconId; the id only chooses which messages and which menu belong to the tray.
    CZtSystemTray& MakeTray(unsigned iconId = kTrayId, const std::string& tip = "Tabrino") {
        tray = std::make_unique<CZtSystemTray>(std::make_unique<FakeBackend>(area),
                                               [this] { return mainWindow; });
        tray->AddTrayIcon(tip, res::LoadIconBundle(res::IDI_TRAY), iconId);
        return *tray;
    }

    // Lets queued commands arrive.
    void Settle() {
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    FakeArea area;
    wxFrame* mainFrame = nullptr;
    wxWindow* mainWindow = nullptr;
    std::vector<int> commands;
    std::unique_ptr<CZtSystemTray> tray;
};

// The tray menu as it looks when position 0 is the default item; a test with another default
// copies this and moves the bold flag.
const std::vector<MenuLine> kMenuWithShowInBold = {
    {"显示主窗体(&M)", true},
    {"关闭所有页(&A)\tCtrl+F8", false},
    {"关于(&A)...", false},
    {"退出(&X)", false},
};

TEST_F(TrayTest, MessagesTurnIntoTheMenuOrTheDefaultCommand) {
    struct Case {
        unsigned iconId;
        unsigned message;
        // 1 when the message was for this tray's icon, even if nothing came of it; 0 for another
        // icon id.
        long result;
        std::vector<int> commands;
        bool menu;
    };
    const Case cases[] = {
        {kTrayId, tray::kLeftButtonDoubleClick, 1, {res::ID_SHOW_MAIN_WINDOW}, false},
        {kTrayId, tray::kRightButtonUp, 1, {}, true},
        // Only the low 16 bits name the mouse message.
        {kTrayId, 0x10000 | tray::kLeftButtonDoubleClick, 1, {res::ID_SHOW_MAIN_WINDOW}, false},
        {kTrayId, tray::kLeftButtonDown, 1, {}, false},
        {kTrayId, tray::kLeftButtonUp, 1, {}, false},
        {kTrayId, tray::kRightButtonDown, 1, {}, false},
        {kTrayId, tray::kRightButtonDoubleClick, 1, {}, false},
        {kTrayId, tray::kMiddleButtonUp, 1, {}, false},
        {kTrayId, 0x200, 1, {}, false},
        {kTrayId + 1, tray::kLeftButtonDoubleClick, 0, {}, false},
        {0, tray::kRightButtonUp, 0, {}, false},
    };
    MakeTray();
    mainWindow = mainFrame;
    // Position 0 is the line that shows the main window, which is why double-click rows expect
    // ID_SHOW_MAIN_WINDOW.
    ASSERT_TRUE(tray->SetDefaultMenuItem(0, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.iconId << ", message " << c.message);
        commands.clear();
        area.popups.clear();
        EXPECT_EQ(tray->HandleTrayMessage(c.iconId, c.message), c.result);
        // Needed for the rows that expect nothing too: a queued command would otherwise arrive
        // late and be counted in the next row.
        Settle();
        EXPECT_EQ(commands, c.commands);
        // An assertion, because popups[0] is read below and must exist.
        ASSERT_EQ(area.popups.size(), c.menu ? 1u : 0u);
        if (c.menu) {
            EXPECT_EQ(area.popups[0].owner, mainFrame);
            EXPECT_EQ(area.popups[0].lines, kMenuWithShowInBold);
        }
    }
}

TEST_F(TrayTest, ChosenMenuCommandReachesTheMainWindowOnceTheMenuHasClosed) {
    MakeTray();
    mainWindow = mainFrame;
    area.choice = res::ID_APP_EXIT;
    EXPECT_EQ(tray->HandleTrayMessage(kTrayId, tray::kRightButtonUp), 1);
    // The pick is queued, not run inside the call, so the command cannot reach the window while
    // the menu is still open.
    EXPECT_TRUE(commands.empty());
    Settle();
    EXPECT_EQ(commands, std::vector<int>{res::ID_APP_EXIT});
}

TEST_F(TrayTest, DefaultByCommandIsRunAndDrawnInBold) {
    MakeTray();
    mainWindow = mainFrame;
    ASSERT_TRUE(tray->SetDefaultMenuItem(res::ID_APP_ABOUT, false));
    EXPECT_EQ(tray->HandleTrayMessage(kTrayId, tray::kLeftButtonDoubleClick), 1);
    // No Settle here: unlike a menu pick, the default command has arrived by the time
    // HandleTrayMessage returns.
    EXPECT_EQ(commands, std::vector<int>{res::ID_APP_ABOUT});
    EXPECT_EQ(tray->HandleTrayMessage(kTrayId, tray::kRightButtonUp), 1);
    ASSERT_EQ(area.popups.size(), 1u);
    std::vector<MenuLine> expected = kMenuWithShowInBold;
    expected[0].bold = false;
    expected[2].bold = true;
    EXPECT_EQ(area.popups[0].lines, expected);
}

TEST_F(TrayTest, MissingMenuServesNothing) {
    MakeTray(kMenulessId);
    mainWindow = mainFrame;
    EXPECT_EQ(tray->HandleTrayMessage(kMenulessId, tray::kRightButtonUp), 0);
    // By position the double-click needs the menu too.
    EXPECT_EQ(tray->HandleTrayMessage(kMenulessId, tray::kLeftButtonDoubleClick), 0);
    Settle();
    EXPECT_TRUE(area.popups.empty());
    EXPECT_TRUE(commands.empty());
    // A command needs no menu.
    EXPECT_FALSE(tray->SetDefaultMenuItem(res::ID_APP_ABOUT, false));
    EXPECT_EQ(tray->HandleTrayMessage(kMenulessId, tray::kLeftButtonDoubleClick), 1);
    EXPECT_EQ(commands, std::vector<int>{res::ID_APP_ABOUT});
}

TEST_F(TrayTest, SettingTheSameDefaultAgainLoadsNoMenu) {
    // Without a menu only a call that returns early can succeed.
    MakeTray(kMenulessId);
    // A new tray already has position 0 as its default, so this changes nothing and succeeds.
    // Moving to 2 fails for want of a menu but is remembered, so asking for 2 again succeeds. The
    // same number meant as a command is a different default and fails again.
    EXPECT_TRUE(tray->SetDefaultMenuItem(0, true));
    EXPECT_FALSE(tray->SetDefaultMenuItem(2, true));
    EXPECT_TRUE(tray->SetDefaultMenuItem(2, true));
    EXPECT_FALSE(tray->SetDefaultMenuItem(2, false));
}

TEST_F(TrayTest, CallbacksWithoutAMainWindowAreIgnored) {
    MakeTray();
    mainWindow = nullptr;
    area.choice = res::ID_APP_EXIT;
    EXPECT_EQ(tray->HandleTrayMessage(kTrayId, tray::kLeftButtonDoubleClick), 0);
    EXPECT_EQ(tray->HandleTrayMessage(kTrayId, tray::kRightButtonUp), 0);
    // The listener path must cope with the missing window as well as the direct calls do.
    area.listener.mouse(tray::kLeftButtonDoubleClick);
    Settle();
    EXPECT_TRUE(area.popups.empty());
    EXPECT_TRUE(commands.empty());
}

TEST_F(TrayTest, IconMessagesGoToTheTrayOrToTheGivenWindow) {
    MakeTray();
    mainWindow = mainFrame;
    // The listener passes only the mouse message; the tray supplies its own icon id.
    area.listener.mouse(tray::kLeftButtonDoubleClick);
    EXPECT_EQ(commands, std::vector<int>{res::ID_SHOW_MAIN_WINDOW});

    commands.clear();
    std::vector<std::pair<int, int>> notified;
    auto* const parent = new wxFrame(nullptr, wxID_ANY, "parent");
    // The notification carries the icon id as event id, the mouse message as its int, and the
    // message number given to AddTrayIcon as its extra long.
    parent->Bind(EVT_TRAY_NOTIFY, [&](wxCommandEvent& event) {
        notified.emplace_back(event.GetId(), event.GetInt());
        EXPECT_EQ(event.GetExtraLong(), 0x600);
    });
    // The assignment destroys the old tray before AddTrayIcon runs, so the old one's Delete cannot
    // undo the new embedding, and area.listener then belongs to the new tray.
    tray = std::make_unique<CZtSystemTray>(std::make_unique<FakeBackend>(area),
                                           [this] { return mainWindow; });
    ASSERT_TRUE(
        tray->AddTrayIcon(parent, 0x600, "Tabrino", res::LoadIconBundle(res::IDI_TRAY), kTrayId));
    EXPECT_EQ(tray->GetNotifyIconData().owner, parent);
    area.listener.mouse(tray::kLeftButtonDoubleClick);
    EXPECT_EQ(notified, (std::vector<std::pair<int, int>>{
                            {kTrayId, static_cast<int>(tray::kLeftButtonDoubleClick)}}));
    EXPECT_TRUE(commands.empty());
    // The tray goes first because its icon data still names parent as owner.
    tray.reset();
    parent->Destroy();
}

TEST_F(TrayTest, TooltipIsCutToWholeCharactersWithinSixtyThreeBytes) {
    std::string chinese;
    // Each character takes 3 bytes in UTF-8, so the string is 69 bytes long. With "xx" in front,
    // 20 characters end at byte 62 and the next would end at 65; with "xxx" they end at exactly 63
    // and fill the limit.
    for (int i = 0; i < 23; ++i) {
        chinese += "浏";
    }
    struct Case {
        std::string title;
        std::string tip;
    };
    const Case cases[] = {
        // 70 bytes: the 21st character would end at byte 64.
        {"A" + chinese, "A" + chinese.substr(0, 60)},
        {std::string(63, 'x'), std::string(63, 'x')},
        {std::string(64, 'x'), std::string(63, 'x')},
        {"xx" + chinese, "xx" + chinese.substr(0, 60)},
        {"xxx" + chinese, "xxx" + chinese.substr(0, 60)},
        {"Tabrino", "Tabrino"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MakeTray(kTrayId, c.title);
        EXPECT_EQ(area.tooltip.utf8_string(), c.tip);
        const auto& tip = tray->GetNotifyIconData().tip;
        EXPECT_EQ(std::string(tip.data()), c.tip);
        // The last byte of the buffer stays zero even for a title that is cut, so the tip can be
        // read as a C string.
        EXPECT_EQ(tip.back(), '\0');
    }
}

TEST_F(TrayTest, OnlyAnEmbeddedIconCountsAsAddedAndIsDeleted) {
    area.embeds = false;
    MakeTray();
    EXPECT_FALSE(tray->IsIconAdded());
    EXPECT_FALSE(tray->IsInNotificationArea());
    tray.reset();
    // An icon that was never embedded must not be deleted when its tray goes away.
    EXPECT_EQ(area.deletes, 0);

    area.embeds = true;
    MakeTray();
    EXPECT_TRUE(tray->IsIconAdded());
    EXPECT_TRUE(tray->IsInNotificationArea());
    EXPECT_EQ(tray->GetNotifyIconData().flags, CZtSystemTray::kAllFlags);
    tray->DeleteTrayIcon();
    EXPECT_EQ(tray->GetNotifyIconData().flags, 0u);
    // DeleteTrayIcon clears the flags and takes the icon out of the area, but the tray still
    // counts it as added. Destroying the tray therefore deletes once more, which makes the two
    // deletes expected below.
    EXPECT_TRUE(tray->IsIconAdded());
    EXPECT_FALSE(tray->IsInNotificationArea());
    tray.reset();
    EXPECT_EQ(area.deletes, 2);
}

TEST_F(TrayTest, WindowHiddenToALostAreaIsShownAgain) {
    MakeTray();
    mainWindow = mainFrame;
    mainFrame->Show();
    mainFrame->Hide();
    // The state changes before the listener is told, so a tray that asks IsEmbedded during the
    // call gets the same answer.
    area.embedded = false;
    area.listener.embedded(false);
    EXPECT_TRUE(mainFrame->IsShown());
    EXPECT_FALSE(tray->IsInNotificationArea());

    // An area that takes the icon again leaves the window as it is.
    mainFrame->Hide();
    area.embedded = true;
    area.listener.embedded(true);
    EXPECT_FALSE(mainFrame->IsShown());
    EXPECT_TRUE(tray->IsInNotificationArea());
}

}  // namespace
