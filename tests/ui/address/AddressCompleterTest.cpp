/*
 * Checks address completion in a combo box against a small history, on a real GTK display. Tests
 * of the first fixture set the text by code and read what lies in the entry's GtkEntryCompletion:
 * the rows in its model and the ones its filter lets through. The second fixture builds on the
 * first, sends synthetic key events to the window and looks for the popup among GTK's top-level
 * windows. Work that GTK or wx puts off is waited for with PumpUntil, while key events are
 * dispatched before PressKey returns, so their direct effects are checked at once.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/AddressCompleter.h"
#include "platform/UrlHistory.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

using platform::UrlHistory;
using testsupport::WxTestEnvironment;
using UrlList = std::vector<std::string>;

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// Freeing the event also drops the reference to its window, which is why PressKey takes one.
struct GdkEventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

// A key pressed and released on the keyboard, as the display would report it to the window.
void PressKey(GtkWidget* window, guint keyval, guint state = 0) {
    GdkDisplay* const display = gtk_widget_get_display(window);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Finds the hardware keys that can produce the keyval. GDK allocates the array, so it is owned
    // for the rest of the function; a keyval that no key of the layout yields leaves count at 0,
    // and the event then carries keycode 0.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    const std::unique_ptr<GdkKeymapKey, void (*)(gpointer)> owned(keys, g_free);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        const std::unique_ptr<GdkEvent, GdkEventFree> event(gdk_event_new(type));
        // gdk_event_free unreferences this window. Without the extra reference, the frame's own
        // window would lose one with each event.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        // GDK 3 events name the device they come from; for keys that is the keyboard of the
        // display's default seat.
        gdk_event_set_device(event.get(),
                             gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        // Dispatches synchronously: the handlers have run when this returns, which lets the tests
        // read the highlighted row right after a key.
        gtk_main_do_event(event.get());
    }
}

// Searches the widget tree depth first and keeps the first tree view. The found pointer is handed
// down through the recursion, and once it is set the remaining siblings fall through both
// branches.
void FindTreeView(GtkWidget* widget, gpointer found) {
    auto& view = *static_cast<GtkTreeView**>(found);
    if (view == nullptr && GTK_IS_TREE_VIEW(widget)) {
        view = GTK_TREE_VIEW(widget);
    } else if (view == nullptr && GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), FindTreeView, found);
    }
}

// The list of the completion popup while it is on screen.
GtkTreeView* ShownPopupList() {
    GtkTreeView* view = nullptr;
    // The list itself belongs to the caller and is freed below; the windows in it are not
    // referenced, so they are left alone.
    GList* const windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && view == nullptr; item = item->next) {
        GtkWidget* const window = GTK_WIDGET(item->data);
        // A popup without a tree view inside, a tooltip for instance, leaves view null and the
        // search goes on to the next window.
        if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP &&
            gtk_widget_get_mapped(window)) {
            FindTreeView(window, &view);
        }
    }
    g_list_free(windows);
    return view;
}

// The row the popup list highlights; -1 for none.
int HighlightedRow(GtkTreeView* list) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter row;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(list), &model, &row)) {
        return -1;
    }
    GtkTreePath* const path = gtk_tree_model_get_path(model, &row);
    // The indices belong to the path, so the number is copied out before the path is freed. The
    // list is flat, so the first index is the row.
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

// An address box over a small history: one typed address, two visited ones.
class AddressCompleterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* const test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The database is named after the test inside the run's temporary home, so no test sees
        // another's history.
        history = UrlHistory::Open(WxTestEnvironment::HomeDir() + "/" + test->name() + ".sqlite");
        ASSERT_NE(history, nullptr);
        history->AddTyped("http://www.example.org/");
        // Three visits against one typed entry: the tests expect the typed address to come first
        // all the same.
        for (int visit = 0; visit < 3; ++visit) {
            history->AddVisit("https://example.com/", "Example");
        }
        history->AddVisit("http://other.test/", "Other");

        frame = new wxFrame(nullptr, wxID_ANY, "address", wxDefaultPosition, wxSize(500, 300));
        // wxTE_PROCESS_ENTER is needed for the box to send wxEVT_TEXT_ENTER, which the tests take
        // as the sign that an address is loaded.
        box = new wxComboBox(frame, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(400, -1), 0,
                             nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
        frame->Show();
        AddressCompleter::Attach(*box, *history);
        // The native widget is a GtkComboBox, whose single child is the text entry. The completion
        // is read after Attach, because the tests need the one the completer works with.
        entry = gtk_bin_get_child(GTK_BIN(box->GetHandle()));
        ASSERT_TRUE(GTK_IS_ENTRY(entry));
        completion = gtk_entry_get_completion(GTK_ENTRY(entry));
        ASSERT_NE(completion, nullptr);
    }

    void TearDown() override {
        // The box goes first: its completer reads the history.
        CloseFrame();
        history.reset();
    }

    // Does nothing when SetUp stopped before making the frame. The box is a child of the frame and
    // is deleted with it, so both pointers are cleared together.
    void CloseFrame() {
        if (frame != nullptr) {
            frame->Destroy();
            frame = nullptr;
            box = nullptr;
            // Top-level windows are deleted when the application is next idle.
            wxTheApp->ProcessIdle();
        }
    }

    // What the completer handed to the popup, in order.
    UrlList Suggested() const {
        UrlList rows;
        // The model holds the rows before the completion's own filter; no model counts as no
        // suggestions.
        GtkTreeModel* const model = gtk_entry_completion_get_model(completion);
        GtkTreeIter row;
        for (bool valid = model != nullptr && gtk_tree_model_get_iter_first(model, &row); valid;
             valid = gtk_tree_model_iter_next(model, &row)) {
            gchar* raw = nullptr;
            // Column 0 holds the address. GTK returns a copy of the string, so it is freed for
            // each row.
            gtk_tree_model_get(model, &row, 0, &raw, -1);
            const std::unique_ptr<gchar, GFree> text(raw);
            rows.emplace_back(text.get());
        }
        return rows;
    }

    // The suggestion starting with the text that the popup would show, if there is one.
    std::string Shown(const char* start) const {
        // Runs the filter again over the present text, then asks for the longest prefix shared by
        // the visible rows that begin with start. A single matching row comes back whole. With
        // both example rows visible and an empty start the result is "http", as ':' and 's' differ
        // after it; with no matching row it is null, turned into an empty string here.
        gtk_entry_completion_complete(completion);
        const std::unique_ptr<gchar, GFree> found(
            gtk_entry_completion_compute_prefix(completion, start));
        return found != nullptr ? found.get() : "";
    }

    std::unique_ptr<UrlHistory> history;
    wxFrame* frame = nullptr;
    wxComboBox* box = nullptr;
    GtkWidget* entry = nullptr;
    GtkEntryCompletion* completion = nullptr;
};

// "exa" occurs inside both example addresses, while "example.c" is found in example.com alone,
// since the other goes on with ".o".
TEST_F(AddressCompleterTest, SuggestsTheHistoryForTheTypedText) {
    box->SetValue("exa");
    EXPECT_EQ(Suggested(), (UrlList{"http://www.example.org/", "https://example.com/"}));
    // Shown although neither starts with what was typed.
    EXPECT_EQ(Shown("http://"), "http://www.example.org/");
    EXPECT_EQ(Shown("https"), "https://example.com/");

    box->SetValue("example.c");
    EXPECT_EQ(Suggested(), UrlList{"https://example.com/"});
    box->SetValue("nothing");
    EXPECT_EQ(Suggested(), UrlList{});
}

// ChangeValue sets the text without sending wxEVT_TEXT, unlike SetValue. Rows gathered for "exa"
// must then not be offered for the address now in the box.
TEST_F(AddressCompleterTest, SuggestionsForAnOlderTextStayHidden) {
    box->SetValue("exa");
    ASSERT_FALSE(Shown("").empty());
    // As a page does when it shows its address.
    box->ChangeValue("http://other.test/");
    EXPECT_EQ(Shown(""), "");
}

TEST_F(AddressCompleterTest, PickingASuggestionLoadsIt) {
    std::vector<wxString> entered;
    box->Bind(wxEVT_TEXT_ENTER,
              [&](wxCommandEvent& event) { entered.push_back(event.GetString()); });
    box->SetValue("oth");
    GtkTreeModel* const model = gtk_entry_completion_get_model(completion);
    GtkTreeIter row;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &row));
    gboolean handled = FALSE;
    // Emits what GTK emits when the user picks a row. The signal has a gboolean result, so it
    // needs a place to write it.
    g_signal_emit_by_name(completion, "match-selected", model, &row, &handled);

    // The Enter event may come after the signal has returned, hence the wait instead of a direct
    // check.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<wxString>{"http://other.test/"});
    EXPECT_EQ(box->GetValue(), "http://other.test/");
}

// The percent-encoded UTF-8 is shown as characters: the six escapes of the path become two
// characters of three bytes each. The %20 stays escaped, so the suggestion contains no bare space.
TEST_F(AddressCompleterTest, SuggestsAddressesAsPeopleReadThem) {
    history->AddVisit("http://127.0.0.1/%E6%90%9C%E7%B4%A2?q=%E4%B8%AD%20x", "搜索");
    box->SetValue("127.0");
    EXPECT_EQ(Suggested(), UrlList{"http://127.0.0.1/搜索?q=中%20x"});
}

// Typing on the keyboard into the focused box, with the popup open at the end.
class TypingTest : public AddressCompleterTest {
  protected:
    // Keys go to the top-level window, which passes them to its focused widget, so the entry must
    // really have the focus before the first letter. The popup opens some time after the typing;
    // the last wait stores its list for the tests.
    void SetUp() override {
        AddressCompleterTest::SetUp();
        box->Bind(wxEVT_TEXT_ENTER,
                  [this](wxCommandEvent& event) { entered.push_back(event.GetString()); });
        window = frame->GetHandle();
        frame->Raise();
        box->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return gtk_widget_has_focus(entry) != FALSE; }));
        for (const guint letter : {GDK_KEY_e, GDK_KEY_x, GDK_KEY_a}) {
            PressKey(window, letter);
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return (list = ShownPopupList()) != nullptr; }));
    }

    GtkWidget* window = nullptr;
    GtkTreeView* list = nullptr;
    std::vector<wxString> entered;
};

// Rows 0 and 1 are the typed and the visited address. Shift+Tab arrives from X as ISO_Left_Tab.
// Tab must move the highlight without taking the focus off the entry or closing the popup, and
// Enter then loads row 0.
TEST_F(TypingTest, TabMovesThroughTheSuggestions) {
    EXPECT_EQ(HighlightedRow(list), -1);

    PressKey(window, GDK_KEY_Tab);
    EXPECT_EQ(HighlightedRow(list), 0);
    PressKey(window, GDK_KEY_Tab);
    EXPECT_EQ(HighlightedRow(list), 1);
    PressKey(window, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(HighlightedRow(list), 0);
    EXPECT_TRUE(gtk_widget_has_focus(entry));
    EXPECT_EQ(ShownPopupList(), list);

    PressKey(window, GDK_KEY_Return);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<wxString>{"http://www.example.org/"});
    EXPECT_EQ(ShownPopupList(), nullptr);
}

// The toolkit goes over the popup's list again a moment after each change of the text: the
// row the keys moved to before then stays, and Enter picks it.
TEST_F(TypingTest, TheRowTheKeysMovedToOutlastsTheListsUpdate) {
    const struct {
        std::vector<guint> keys;
        int row;
        const char* picked;
    } cases[] = {
        {{GDK_KEY_Tab}, 0, "http://www.example.org/"},
        {{GDK_KEY_Tab, GDK_KEY_Tab}, 1, "https://example.com/"},
        {{GDK_KEY_Down}, 0, "http://www.example.org/"},
    };
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.picked);
        // Empties the box without a text event, so that the letters below build up "exa" afresh in
        // each round.
        box->ChangeValue("");
        entered.clear();
        for (const guint letter : {GDK_KEY_e, GDK_KEY_x, GDK_KEY_a}) {
            PressKey(window, letter);
        }
        ASSERT_EQ(ShownPopupList(), list);
        // The list goes over its rows again when the toolkit brings it up to date.
        bool updated = false;
        // Connected before the navigation keys, so an update that follows them cannot be missed.
        // The swapped form passes the data first, which lets the callback take just the flag; the
        // plus turns the lambda into the function pointer that G_CALLBACK casts.
        const gulong watch =
            g_signal_connect_swapped(gtk_tree_view_get_model(list), "row-changed",
                                     G_CALLBACK(+[](bool* seen) { *seen = true; }), &updated);
        for (const guint key : typed.keys) {
            PressKey(window, key);
        }
        EXPECT_TRUE(testsupport::PumpUntil([&] { return updated; }));
        // The handler points to a local of this round, so it must be gone before the round ends.
        g_signal_handler_disconnect(gtk_tree_view_get_model(list), watch);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return HighlightedRow(list) == typed.row; }))
            << "the row highlighted is " << HighlightedRow(list);

        PressKey(window, GDK_KEY_Return);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !entered.empty(); }));
        EXPECT_EQ(entered, std::vector<wxString>{typed.picked});
    }
}

// With no row highlighted, Enter must leave the typed text as it is, even though the popup is open
// and has suggestions.
TEST_F(TypingTest, EnterWithoutAPickLoadsTheTypedText) {
    PressKey(window, GDK_KEY_Return);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<wxString>{"exa"});
}

// Once the popup has gone without a pick, Enter must still reach the box and load "exaq".
TEST_F(TypingTest, EnterLoadsTheTypedTextOnceThePopupClosedByItself) {
    // Nothing in the history goes on with this text.
    PressKey(window, GDK_KEY_q);
    ASSERT_TRUE(testsupport::PumpUntil([] { return ShownPopupList() == nullptr; }));
    PressKey(window, GDK_KEY_Return);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<wxString>{"exaq"});
}

// A child window is deleted at once, so the popup must be gone without any event loop turn. The
// fixture's entry and completion pointers are stale from here on; the frame is left for TearDown.
TEST_F(TypingTest, TheBoxCanGoWhileThePopupIsOpen) {
    box->Destroy();
    box = nullptr;
    EXPECT_EQ(ShownPopupList(), nullptr);
}

}  // namespace
