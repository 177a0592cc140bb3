// The frame's own address box keeps and suggests what was typed into it.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "frame/AddressBox.h"
#include "pages/IEView.h"
#include "platform/UrlHistory.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

// Searches depth first and has the signature of a GtkCallback, so it can hand itself to
// gtk_container_forall. The result travels through the pointer in found; once it is set, both
// branches are skipped for the remaining widgets, and the first match stays.
void FindTreeView(GtkWidget* widget, gpointer found) {
    auto& view = *static_cast<GtkTreeView**>(found);
    if (view == nullptr && GTK_IS_TREE_VIEW(widget)) {
        view = GTK_TREE_VIEW(widget);
    } else if (view == nullptr && GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), FindTreeView, found);
    }
}

// The rows of the suggestion popup on screen; empty while none shows.
std::vector<std::string> ShownSuggestions() {
    GtkTreeView* view = nullptr;
    GList* const windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && view == nullptr; item = item->next) {
        GtkWidget* const window = GTK_WIDGET(item->data);
        // GTK also lists top-level windows that are hidden, so only a mapped popup counts as
        // showing.
        if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP &&
            gtk_widget_get_mapped(window)) {
            FindTreeView(window, &view);
        }
    }
    // The list belongs to the caller, the windows in it do not, so only the list is freed.
    g_list_free(windows);
    std::vector<std::string> rows;
    GtkTreeModel* const model = view != nullptr ? gtk_tree_view_get_model(view) : nullptr;
    GtkTreeIter row;
    for (bool valid = model != nullptr && gtk_tree_model_get_iter_first(model, &row); valid;
         valid = gtk_tree_model_iter_next(model, &row)) {
        gchar* text = nullptr;
        // For a text column this hands out a new copy that has to be freed. It may be null, which
        // std::string cannot be built from.
        gtk_tree_model_get(model, &row, 0, &text, -1);
        rows.emplace_back(text != nullptr ? text : "");
        g_free(text);
    }
    return rows;
}

class AddressHistoryTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        MakeFrame();
    }

    // The focus may sit on a child inside the box, so the check climbs the parents until it meets
    // the box. ChangeValue then clears the text without sending a text event.
    void FocusEmptyAddressBox() {
        frame->GetAddressBox()->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([this] {
            const wxWindow* focus = wxWindow::FindFocus();
            while (focus != nullptr && focus != frame->GetAddressBox()) {
                focus = focus->GetParent();
            }
            return focus != nullptr;
        }));
        frame->GetAddressBox()->ChangeValue(wxEmptyString);
    }

    // The text is typed as real key presses. It stands between single quotes in the command, so it
    // must not contain one, and it must be spelled exactly as the control reports its location, or
    // the wait fails.
    void EnterAddress(const std::string& text) {
        FocusEmptyAddressBox();
        XInput("type --delay 20 '" + text + "'");
        // Esc would take the typed text back; Enter loads it also while suggestions show.
        XInput("key Return");
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return ControlOf(Page(0)).GetLocationURL() == text && SettleLoads(); }));
    }
};

TEST_F(AddressHistoryTest, AnAddressEnteredInTheBoxIsSuggestedAheadOfVisitedOnes) {
    EnterAddress("http://visited.example/");
    // Visited more often, but never typed: the page went there by itself.
    for (int visit = 0; visit < 3; ++visit) {
        Page(0)->NavigateTo("http://visited.example/again");
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            return ControlOf(Page(0)).GetLocationURL() == "http://visited.example/again" &&
                   SettleLoads();
        }));
    }

    FocusEmptyAddressBox();
    XInput("type --delay 20 visited.ex");
    ASSERT_TRUE(testsupport::PumpUntil([] { return ShownSuggestions().size() == 2; }))
        << "the box suggests nothing for what was entered";
    // Sorting by visits alone would put the page visited three times first; the typed address
    // leads in spite of that.
    EXPECT_EQ(ShownSuggestions(), (std::vector<std::string>{"http://visited.example/",
                                                            "http://visited.example/again"}));
    XInput("key Escape");
}

}  // namespace
