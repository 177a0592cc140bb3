// The kit's controls as the accessibility bus reads them, asked in-process through ATK: what
// each object says, what its actions do and what it tells when its control changes.
#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJMenuBar.h"
#include "kit/CCJReBar.h"
#include "kit/CCJStatusBar.h"
#include "kit/CCJToolBar.h"
#include "kit/TreeAccessible.h"

namespace {

// Reads the kit's controls the way a screen reader would, but inside the process: from a window to
// its GTK widget, to that widget's ATK object, and on to its children, states and actions. The
// fixtures build one control, record in the log the events that reach the frame, and settle before
// keeping the control's object. Tests then act on the control or on its objects, call Settle, and
// compare names, states, the log, or the signals gathered by Heard. Without Settle a change may
// not have been announced, nor an action carried out.
AtkObject* Of(wxWindow& window) {
    return gtk_widget_get_accessible(static_cast<GtkWidget*>(window.GetHandle()));
}

// A child, with the reference the caller does not keep: the parent holds its own.
AtkObject* Child(AtkObject* parent, int index) {
    // ATK returns a new reference, which the next line gives back. The pointer stays good only
    // while the parent keeps the child, so a test that outlives the control takes a reference of
    // its own. The index must be that of an existing child.
    AtkObject* const child = atk_object_ref_accessible_child(parent, index);
    g_object_unref(child);
    return child;
}

// A child without a name gives an empty entry, so positions in the list still match the child
// indexes.
std::vector<std::string> Names(AtkObject* parent) {
    std::vector<std::string> names;
    for (int index = 0; index < atk_object_get_n_accessible_children(parent); ++index) {
        const char* const name = atk_object_get_name(Child(parent, index));
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

bool Has(AtkObject* object, AtkStateType state) {
    // The state set is a new reference too, made for this question and released after it.
    AtkStateSet* const states = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(states, state);
    g_object_unref(states);
    return has;
}

// Works only on objects that implement the ATK action interface, as the cast requires.
std::vector<std::string> ActionNames(AtkObject* object) {
    std::vector<std::string> names;
    for (int index = 0; index < atk_action_get_n_actions(ATK_ACTION(object)); ++index) {
        names.emplace_back(atk_action_get_name(ATK_ACTION(object), index));
    }
    return names;
}

// Finds the action by name, as its index differs between objects. False means either that the
// object does not offer the action or that it refused to run it. True says that it was accepted;
// its effect may come only with Settle.
bool Act(AtkObject* object, const std::string& action) {
    const std::vector<std::string> names = ActionNames(object);
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] == action) {
            return atk_action_do_action(ATK_ACTION(object), static_cast<gint>(index));
        }
    }
    return false;
}

// Idle time, when the objects tell the bus what changed, and the actions' calls after it.
void Settle() {
    RunIdle();
    Pump();
}

// Hands the key straight to the window's handlers, without the window system, so they have run
// when this returns. The tests still focus the control first, because the controls keep their own
// notion of which item the keyboard is on.
void Press(wxWindow& window, int code, bool shift = false) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.m_shiftDown = shift;
    key.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(key);
}

// What an object tells its listeners, one line a signal.
class Heard {
  public:
    // Every handler gets this Heard as its user data, which is also what the destructor
    // disconnects by. No reference to the object is taken, so it has to outlive the Heard.
    void Listen(AtkObject* object) {
        g_signal_connect(object, "children-changed::add", G_CALLBACK(OnAdd), this);
        g_signal_connect(object, "children-changed::remove", G_CALLBACK(OnRemove), this);
        g_signal_connect(object, "state-change", G_CALLBACK(OnState), this);
        g_signal_connect(object, "notify::accessible-name", G_CALLBACK(OnName), this);
        listened.push_back(object);
    }
    // The handlers hold a bare pointer to this Heard; left connected, they would write into it
    // after its end.
    ~Heard() {
        for (AtkObject* const object : listened) {
            g_signal_handlers_disconnect_by_data(object, this);
        }
    }
    // In the order of arrival, mixed over all objects listened to, so tests can check the order
    // between objects as well.
    std::vector<std::string> lines;

  private:
    static std::string NameOf(gpointer object) {
        const char* const name = atk_object_get_name(ATK_OBJECT(object));
        return name != nullptr ? name : "";
    }
    static void OnAdd(AtkObject*, guint index, gpointer child, Heard* self) {
        self->lines.push_back("add " + std::to_string(index) + " " + NameOf(child));
    }
    // Writes the index alone, without the name of the child that left.
    static void OnRemove(AtkObject*, guint index, gpointer, Heard* self) {
        self->lines.push_back("remove " + std::to_string(index));
    }
    // The name is asked for when the signal arrives, so a tab renamed just before is reported
    // under its new name.
    static void OnState(AtkObject* object, const gchar* state, gboolean on, Heard* self) {
        self->lines.push_back(NameOf(object) + " " + state + (on ? " on" : " off"));
    }
    static void OnName(GObject* object, GParamSpec*, Heard* self) {
        self->lines.push_back("name " + NameOf(object));
    }

    std::vector<AtkObject*> listened;
};

constexpr int kBack = 100;
constexpr int kTicked = 101;
constexpr int kDropDown = 102;

// A toolbar with an ordinary button, a separator, a ticked button and a drop-down button, in that
// order.
class ToolBarAccessibleTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        bar = new CCJToolBar;
        ASSERT_TRUE(bar->CreateEx(frame));
        // The toolbar's indexes are 0 for kBack, 1 for the separator, 2 for kTicked and 3 for
        // kDropDown. The accessible children skip the separator and are numbered 0 to 2.
        ASSERT_TRUE(bar->LoadToolBar({{kBack, 0}, {0, -1}, {kTicked, 1}, {kDropDown, 2}}));
        ASSERT_TRUE(bar->SetButtonInfo(3, kDropDown, TBSTYLE_DROPDOWN, 2));
        bar->SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
        // The first string, the label, stays empty, so the tip is the only text a button's name
        // can come from.
        bar->SetTextProvider([](int command) {
            return std::make_pair(wxString(), wxString::Format("tip %d", command));
        });
        // The buttons' states come from these update events. Reading backEnabled through the
        // fixture lets a test switch the command on later without touching the bar.
        frame->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
            if (event.GetId() == kBack) {
                event.Enable(backEnabled);
            } else if (event.GetId() == kTicked) {
                event.Check(true);
            }
        });
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            Record("menu " + std::to_string(event.GetId()));
        });
        frame->Bind(EVT_TBN_DROPDOWN, [this](wxCommandEvent& event) {
            Record("dropdown " + std::to_string(event.GetInt()));
        });
        // Lets the update events run first, so kBack is already disabled and kTicked already
        // checked when a test begins.
        Settle();
        object = Of(*bar);
    }

    // Takes the index among the accessible children, not the toolbar's: kDropDown is 2 here but 3
    // in the bar.
    AtkObject* Button(int index) { return Child(object, index); }

    CCJToolBar* bar = nullptr;
    AtkObject* object = nullptr;
    bool backEnabled = false;
};

TEST_F(ToolBarAccessibleTest, ButtonsAreNamedByTipsWithTheStatesTheirCommandsGive) {
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_TOOL_BAR);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"tip 100", "tip 101", "tip 102"}))
        << "the separator is no button";
    EXPECT_EQ(atk_object_get_role(Button(0)), ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(atk_object_get_role(Button(1)), ATK_ROLE_TOGGLE_BUTTON);
    EXPECT_FALSE(Has(Button(0), ATK_STATE_SENSITIVE));
    EXPECT_TRUE(Has(Button(1), ATK_STATE_CHECKED));
    EXPECT_TRUE(Has(Button(2), ATK_STATE_HAS_POPUP));
    EXPECT_EQ(ActionNames(Button(0)), (std::vector<std::string>{"click"}));
    // Only a button with a drop-down offers "press", which opens it; "click" still stands for the
    // command itself.
    EXPECT_EQ(ActionNames(Button(2)), (std::vector<std::string>{"click", "press"}));
}

TEST_F(ToolBarAccessibleTest, ACommandThatComesToWorkIsHeard) {
    Heard heard;
    heard.Listen(Button(0));
    // Changes only what the update handler will answer; the button itself follows in Settle.
    backEnabled = true;
    Settle();
    EXPECT_TRUE(Has(Button(0), ATK_STATE_SENSITIVE));
    // Enabling one command is announced as three states, since a disabled button is neither
    // focusable nor sensitive.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"tip 100 enabled on", "tip 100 focusable on",
                                                     "tip 100 sensitive on"}));
}

TEST_F(ToolBarAccessibleTest, ActionsActAsClicksOnlyWhereTheButtonWorks) {
    EXPECT_FALSE(Act(Button(0), "click")) << "a disabled button";
    EXPECT_TRUE(Act(Button(1), "click"));
    EXPECT_TRUE(Act(Button(2), "press"));
    EXPECT_FALSE(Act(Button(1), "press")) << "no drop-down";
    Settle();
    // The two refused actions leave no trace, and the accepted ones arrive in the order they were
    // asked for.
    EXPECT_EQ(log, (std::vector<std::string>{"menu 101", "dropdown 102"}));
}

TEST_F(ToolBarAccessibleTest, ObjectsKeptAfterTheBarIsGoneSayTheyAreDefunct) {
    // These references keep the objects alive beyond the bar, as a client on the bus might; they
    // are given back at the end.
    AtkObject* const button = ATK_OBJECT(g_object_ref(Button(0)));
    AtkObject* const kept = ATK_OBJECT(g_object_ref(object));
    bar->Destroy();
    // Runs the loop so that the bar's removal is complete. From the Destroy on, the bar pointer
    // must not be used.
    Pump();
    EXPECT_TRUE(Has(button, ATK_STATE_DEFUNCT));
    // An empty name, not a null one, and an action that is refused: a leftover object must answer
    // without reaching for its lost control.
    EXPECT_STREQ(atk_object_get_name(button), "");
    EXPECT_FALSE(Act(button, "click"));
    EXPECT_EQ(atk_object_get_n_accessible_children(kept), 0);
    EXPECT_TRUE(Has(kept, ATK_STATE_DEFUNCT));
    g_object_unref(button);
    g_object_unref(kept);
}

// Keys pressed in turn, where the keyboard must end up, and the events that must have reached the
// frame.
struct KeyCase {
    const char* name;
    std::vector<int> keys;
    int focused;  // the toolbar's index of the button the keyboard is on
    std::vector<std::string> events;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolBarKeyTest : public ToolBarAccessibleTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ToolBarKeyTest, MovesOverTheWorkingButtonsAndPressesThem) {
    const KeyCase& c = GetParam();
    bar->SetFocus();
    Pump();
    ASSERT_TRUE(bar->HasFocus());
    for (const int key : c.keys) {
        Press(*bar, key);
    }
    Settle();
    EXPECT_EQ(bar->GetFocusedButton(), c.focused);
    EXPECT_EQ(log, c.events);
    // Turns the toolbar's index into that of the accessible child: 2 becomes 1 and 3 becomes 2,
    // while 0 lies before the separator and stays.
    const int part = c.focused == 0 ? 0 : c.focused - 1;  // the separator is no part
    EXPECT_TRUE(Has(Button(part), ATK_STATE_FOCUSED));
}

// The keyboard starts at 2, because kBack at 0 is disabled and 1 is the separator. Right goes to
// 3, the first Left back to 2, and the second finds nothing usable further left. Down acts only on
// a button with a drop-down.
INSTANTIATE_TEST_SUITE_P(
    Keys, ToolBarKeyTest,
    testing::Values(KeyCase{"StartsOnTheFirstThatWorks", {}, 2, {}},
                    KeyCase{"LeftStopsAtTheFirstThatWorks", {WXK_RIGHT, WXK_LEFT, WXK_LEFT}, 2, {}},
                    KeyCase{"EndAndSpace", {WXK_END, WXK_SPACE}, 3, {"menu 102"}},
                    KeyCase{"EnterOnTheFirst", {WXK_RETURN}, 2, {"menu 101"}},
                    KeyCase{"DownOpensTheDropDown", {WXK_RIGHT, WXK_DOWN}, 3, {"dropdown 102"}},
                    KeyCase{"DownWithoutOne", {WXK_DOWN}, 2, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

class TabStripAccessibleTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        auto* status = new CCJStatusBar;
        ASSERT_TRUE(status->Create(frame));
        ASSERT_TRUE(status->SetIndicators({0, 0, 0xE701}));
        frame->SetStatusBar(status);
        tabs = new CCJFlatTabCtrl;
        // The strip is a child of the status bar, so its events climb through the bar to the
        // frame, where the handlers below record them.
        ASSERT_TRUE(tabs->Create(status, 101, TCS_TOOLTIPS | TCS_SCROLLBUTTONS));
        tabs->SetSize(0, 0, 800, 24);
        for (int index = 0; index < 3; ++index) {
            // Each tab needs item data of its own, as SetItemTextByData looks a tab up by it. Here
            // the address of an array element serves.
            tabs->InsertItem(index, wxString::Format("page %d", index), &pages[index]);
        }
        frame->Bind(EVT_TCN_SELCHANGE, [this](wxNotifyEvent&) {
            Record("change " + std::to_string(tabs->GetCurSel()));
        });
        frame->Bind(EVT_TCN_MIDDLECLICK, [this](wxNotifyEvent& event) {
            Record("close " + std::to_string(event.GetInt()));
        });
        frame->Bind(EVT_TCN_ITEMMENU, [this](wxContextMenuEvent& event) {
            Record("menu " + std::to_string(event.GetInt()));
        });
        // The strip only asks for a move; whoever handles the event has to carry it out, as this
        // does. Otherwise the order would stay as it was and the next request would start from the
        // old index.
        frame->Bind(EVT_TCN_MOVEITEM, [this](wxNotifyEvent& event) {
            Record("move " + std::to_string(event.GetInt()) + " " +
                   std::to_string(event.GetExtraLong()));
            tabs->MoveItem(event.GetInt(), static_cast<int>(event.GetExtraLong()));
        });
        Settle();
        object = Of(*tabs);
    }

    CCJFlatTabCtrl* tabs = nullptr;
    AtkObject* object = nullptr;
    // Three for the tabs made at the start and one for the tab a test adds. Only the addresses
    // count, not the values.
    std::array<int, 4> pages{};
};

TEST_F(TabStripAccessibleTest, TabsAddedRemovedRenamedAndSelectedAreHeard) {
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_PAGE_TAB_LIST);
    EXPECT_EQ(atk_object_get_role(Child(object, 0)), ATK_ROLE_PAGE_TAB);
    EXPECT_TRUE(Has(Child(object, 0), ATK_STATE_SELECTED));
    Heard heard;
    heard.Listen(object);
    // Page 2 is listened to as well, since a tab's new name and selection are told by the tab's
    // own object, while tabs coming and going are told by the strip.
    heard.Listen(Child(object, 2));
    tabs->InsertItem(3, "page 3", &pages[3]);
    // Settling after each step has every change announced by itself, with the indexes valid at
    // that moment.
    Settle();
    tabs->DeleteItem(1);
    Settle();
    tabs->SetItemTextByData(&pages[2], "renamed");
    // With page 1 gone, index 1 is the renamed tab, the one being listened to. Page 0 loses the
    // selection at the same time, but nobody listens to it.
    tabs->SetCurSel(1);
    Settle();
    EXPECT_EQ(Names(object), (std::vector<std::string>{"page 0", "renamed", "page 3"}));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"add 3 page 3", "remove 1", "name renamed",
                                                     "renamed selected on"}));
}

TEST_F(TabStripAccessibleTest, AMovedTabIsHeardLeavingAndComingBackInItsNewPlace) {
    Heard heard;
    heard.Listen(object);
    // Kept only to compare addresses: a move must not replace the tab's object, or a client
    // holding it would lose the tab.
    AtkObject* const moved = Child(object, 2);
    tabs->MoveItem(2, 0);
    Settle();
    EXPECT_EQ(Names(object), (std::vector<std::string>{"page 2", "page 0", "page 1"}));
    EXPECT_EQ(Child(object, 0), moved) << "the same object, in its new place";
    EXPECT_EQ(atk_object_get_index_in_parent(moved), 0);
    // From the first tab out of its old order on, each leaves and comes back.
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"remove 2", "remove 1", "remove 0", "add 0 page 2",
                                        "add 1 page 0", "add 2 page 1"}));
    heard.lines.clear();
    // The order goes from 2, 0, 1 to 2, 1, 0. The first tab keeps its place, so it is not
    // announced; only indexes 1 and 2 leave and return.
    tabs->MoveItem(1, 2);
    Settle();
    EXPECT_EQ(Names(object), (std::vector<std::string>{"page 2", "page 1", "page 0"}));
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"remove 2", "remove 1", "add 1 page 1", "add 2 page 0"}));
}

TEST_F(TabStripAccessibleTest, ClickSelectsCloseAsksAsAMiddleClickAndMenuAsksForTheMenu) {
    EXPECT_EQ(ActionNames(Child(object, 1)), (std::vector<std::string>{"click", "close", "menu"}));
    EXPECT_TRUE(Act(Child(object, 1), "click"));
    Settle();
    EXPECT_TRUE(Act(Child(object, 2), "close"));
    Settle();
    EXPECT_TRUE(Act(Child(object, 0), "menu"));
    Settle();
    // "close" and "menu" only ask, naming the tab by its index; the tab remains unless a handler
    // removes it. "click" selects first, so the handler already reads the new selection.
    EXPECT_EQ(log, (std::vector<std::string>{"change 1", "close 2", "menu 0"}));
}

TEST_F(TabStripAccessibleTest, ShiftAndAnArrowMoveTheKeyboardsTabAndTheMenuKeyAsksForItsMenu) {
    tabs->SetFocus();
    Pump();
    ASSERT_TRUE(tabs->HasFocus());
    // The keyboard starts on the selected tab 0. Two steps right take it to 1 and 2, the third
    // finds the end and sends nothing, and the step left brings it back to 1. The log therefore
    // has three moves for four keys, and the tabs end as 1, 0, 2.
    Press(*tabs, WXK_RIGHT, true);
    Press(*tabs, WXK_RIGHT, true);
    Press(*tabs, WXK_RIGHT, true);
    Press(*tabs, WXK_LEFT, true);
    Press(*tabs, WXK_MENU);
    // Shift+F10 is the other usual key for a context menu and must ask for the same tab's menu.
    Press(*tabs, WXK_F10, true);
    Settle();
    EXPECT_EQ(log,
              (std::vector<std::string>{"move 0 1", "move 1 2", "move 2 1", "menu 1", "menu 1"}));
    EXPECT_EQ(Names(object), (std::vector<std::string>{"page 1", "page 0", "page 2"}));
    EXPECT_EQ(tabs->GetCurSel(), 1) << "the selected tab moved with the keyboard";
    EXPECT_TRUE(Has(Child(object, 1), ATK_STATE_FOCUSED));
}

TEST_F(TabStripAccessibleTest, TheKeyboardMovesWithoutSelectingUntilEnter) {
    tabs->SetFocus();
    Pump();
    ASSERT_TRUE(tabs->HasFocus());
    EXPECT_EQ(tabs->GetFocusedItem(), 0) << "starts on the selected tab";
    Press(*tabs, WXK_RIGHT);
    Press(*tabs, WXK_RIGHT);
    Press(*tabs, WXK_RIGHT);
    Settle();
    EXPECT_EQ(tabs->GetFocusedItem(), 2) << "stops at the end";
    EXPECT_TRUE(Has(Child(object, 2), ATK_STATE_FOCUSED));
    // Moving the keyboard must not load or show pages, so no event may have been sent before
    // Enter.
    EXPECT_TRUE(log.empty());
    // Enter selects the tab the keyboard is on, and Delete asks to close it just as a middle click
    // would.
    Press(*tabs, WXK_RETURN);
    Press(*tabs, WXK_DELETE);
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"change 2", "close 2"}));
}

TEST_F(KitFixture, ABandsTextNamesItsWindow) {
    auto* rebar = new CCJReBar;
    ASSERT_TRUE(rebar->Create(frame));
    auto* box = new wxComboBox(frame, wxID_ANY);
    // The text ends in a full-width colon, which the box's accessible name leaves out.
    ASSERT_TRUE(rebar->AddBand(box, wxString::FromUTF8("地址："), RBBS_BREAK, wxNullBitmap));
    AtkObject* const bar = Of(*rebar);
    ASSERT_EQ(atk_object_get_n_accessible_children(bar), 2);
    AtkObject* const label = Child(bar, 0);
    EXPECT_EQ(atk_object_get_role(label), ATK_ROLE_LABEL);
    // The very object of the combo box, not a copy made by the bar, so that what is set on it is
    // seen from both sides.
    EXPECT_EQ(Child(bar, 1), Of(*box));
    EXPECT_STREQ(atk_object_get_name(Of(*box)), "地址");
    // The relation set comes as a new reference and is released last, since the relation read from
    // it belongs to the set.
    AtkRelationSet* const relations = atk_object_ref_relation_set(Of(*box));
    AtkRelation* const labelled =
        atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(g_ptr_array_index(atk_relation_get_target(labelled), 0), label);
    g_object_unref(relations);
}

TEST_F(KitFixture, MenusAreNamedWithoutTheirMarksAndHoldTheirPopupsItems) {
    auto* bar = new CCJMenuBar;
    ASSERT_TRUE(bar->CreateEx(frame));
    CCJMenuBar::Popups popups;
    // The ampersand marks the key that opens the menu: it disappears from the name but gives the
    // key binding below.
    popups.emplace_back(wxString::FromUTF8("文件(&F)"), std::make_unique<wxMenu>());
    popups.back().second->Append(2001, wxString::FromUTF8("新窗口(&N)"));
    popups.emplace_back("Help", std::make_unique<wxMenu>());
    ASSERT_TRUE(bar->LoadMenu(std::move(popups)));
    AtkObject* const object = Of(*bar);
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_MENU_BAR);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"文件(F)", "Help"}));
    AtkObject* const file = Child(object, 0);
    EXPECT_EQ(atk_object_get_role(file), ATK_ROLE_MENU);
    // ATK separates the mnemonic, the full key sequence and the shortcut by semicolons; only the
    // first is given here. A title without a mark, such as "Help", has an empty binding.
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(file), 0), "<Alt>f;;");
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(Child(object, 1)), 0), "");
    EXPECT_EQ(Names(file), (std::vector<std::string>{"新窗口(N)"}));
    // The way up must match the way down, or a client could not find the menu an item belongs to.
    EXPECT_EQ(atk_object_get_parent(Child(file, 0)), file);
}

class TreeAccessibleTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        new wxPanel(frame);  // a frame stretches a lone child over itself
        // The root is hidden, so the items directly below it are the first that a user or a client
        // sees.
        tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 300),
                              wxTR_HIDE_ROOT | wxTR_SINGLE);
        // Made before the tree has items, so everything added below has to be noticed by the
        // accessible side itself.
        accessible = std::make_unique<CTreeAccessible>(*tree);
        const wxTreeItemId root = tree->AddRoot("root");
        folder = tree->AppendItem(root, "folder");
        tree->AppendItem(folder, "inside");
        tree->AppendItem(root, "shortcut");
        tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
            Record("selected " + tree->GetItemText(event.GetItem()).utf8_string());
        });
        Settle();
        object = Of(*tree);
    }

    void TearDown() override {
        // It was given a reference to the tree, so it goes first, before the base fixture cleans
        // up.
        accessible.reset();
        KitFixture::TearDown();
    }

    wxTreeCtrl* tree = nullptr;
    std::unique_ptr<CTreeAccessible> accessible;
    wxTreeItemId folder;
    AtkObject* object = nullptr;
};

TEST_F(TreeAccessibleTest, ItemsOfOpenFoldersAreHeardAsTheyShow) {
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_TREE);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"folder", "shortcut"}));
    AtkObject* const item = Child(object, 0);
    EXPECT_EQ(atk_object_get_role(item), ATK_ROLE_TREE_ITEM);
    EXPECT_TRUE(Has(item, ATK_STATE_EXPANDABLE));
    EXPECT_FALSE(Has(item, ATK_STATE_EXPANDED));
    // Only an item with children can be expanded, which also decides whether the action is
    // offered.
    EXPECT_FALSE(Has(Child(object, 1), ATK_STATE_EXPANDABLE));
    Heard heard;
    heard.Listen(object);
    heard.Listen(item);
    EXPECT_TRUE(Act(item, "expand or contract"));
    Settle();
    // The tree's accessible children form a flat list of the items on show. Opening the folder
    // puts "inside" at index 1, between its folder and "shortcut"; the tree announces the new item
    // and the folder its own state.
    EXPECT_EQ(Names(object), (std::vector<std::string>{"folder", "inside", "shortcut"}));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"add 1 inside", "folder expanded on"}));
}

TEST_F(TreeAccessibleTest, ActivateSelectsAsAClickDoes) {
    EXPECT_EQ(ActionNames(Child(object, 1)), (std::vector<std::string>{"activate"}));
    EXPECT_TRUE(Act(Child(object, 1), "activate"));
    Settle();
    // The event comes from the tree control itself, so code that reacts to a user's selection
    // reacts to the action too.
    EXPECT_EQ(log, (std::vector<std::string>{"selected shortcut"}));
    EXPECT_TRUE(Has(Child(object, 1), ATK_STATE_SELECTED));
    EXPECT_FALSE(Act(Child(object, 1), "expand or contract")) << "nothing to open";
}

}  // namespace
