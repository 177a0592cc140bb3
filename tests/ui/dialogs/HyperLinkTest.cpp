/*
 * Tests the hyperlink control that takes over a static text: its label and target, fitted size,
 * style flags, opening, colours, mouse capture and focus. Bind creates a static on a fresh panel
 * and attaches a link whose opener records targets instead of launching anything. Run then turns a
 * list of steps into wx events handed straight to the link, so the outcome does not hang on the
 * real pointer. Most groups are tables of cases, where a row gives the input and the expected
 * state.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/ZtHyperLink.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

using Link = CZtHyperLink;

// The user actions a case can list; Run maps them to events.
enum class Step { Hover, Leave, Focus, Blur, Press, Release, Space, OtherKey };

// The static's rectangle, which the fitting tests compare with the link's.
const wxPoint kStaticAt(10, 10);
const wxSize kStaticSize(200, 40);

class HyperLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        panel = new wxPanel(testsupport::WxTestEnvironment::Frame(), wxID_ANY, wxPoint(0, 0),
                            wxSize(400, 300));
        panel->Show();
        // Links made on a mapped panel are mapped at once, so they can take the mouse capture.
        ASSERT_TRUE(testsupport::PumpUntil(
            [this] { return gtk_widget_get_mapped(static_cast<GtkWidget*>(panel->GetHandle())); }));
    }

    void TearDown() override {
        // Some cases end while the link is still hovered and holding the mouse. wx asserts when a
        // window is deleted with the capture, and such an assertion fails the test here.
        if (wxWindow* const captured = wxWindow::GetCapture()) {
            captured->ReleaseMouse();
        }
        panel->Destroy();
    }

    // A static on the panel, bound to a new link that opens through the recording opener.
    Link* Bind(const wxString& text, const wxString& target = {}, long alignment = 0,
               unsigned long removeStyle = 0, unsigned long addStyle = 0) {
        // wxST_NO_AUTORESIZE keeps the static at the given size instead of shrinking it to its
        // text, so there is something left for the link to fit. The link is later found under the
        // same id, 1001.
        auto* const label = new wxStaticText(panel, 1001, text, kStaticAt, kStaticSize,
                                             wxST_NO_AUTORESIZE | alignment);
        auto link = std::make_unique<Link>();
        // Target, style and opener are set before attaching, so the link already has them when it
        // takes over the static.
        link->SetTarget(target);
        link->ChangeStyle(removeStyle, addStyle);
        link->SetOpener([this](const wxString& what) {
            opened.push_back(what);
            // Read at the moment of opening, so a test can make opening fail at any time before
            // the step that opens.
            return openSucceeds;
        });
        EXPECT_TRUE(link->Attach(label));
        // The attached link is a child window and the panel deletes it, so the smart pointer must
        // give it up.
        return link.release();
    }

    // Runs the link's handlers before returning, with a position in the link's client coordinates.
    // Nothing passes through GTK.
    static void Mouse(Link* link, wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(link);
        link->ProcessWindowEvent(event);
    }

    static void Key(Link* link, int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(link);
        link->ProcessWindowEvent(event);
    }

    // Tells the link about a focus change without moving the real keyboard focus, which stays
    // where the toolkit has it.
    static void Focus(Link* link, wxEventType type) {
        wxFocusEvent event(type, link->GetId());
        event.SetEventObject(link);
        link->ProcessWindowEvent(event);
    }

    static void Run(Link* link, const std::vector<Step>& steps) {
        const wxPoint inside(2, 2);
        for (const Step step : steps) {
            switch (step) {
                case Step::Hover:
                    Mouse(link, wxEVT_MOTION, inside);
                    break;
                case Step::Leave:
                    // Leaving is a motion event outside the link, left of it and below, not a
                    // leave-window event: a window with the mouse capture goes on receiving motion
                    // from beyond its edges.
                    Mouse(link, wxEVT_MOTION, wxPoint(-5, link->GetSize().y + 5));
                    break;
                case Step::Focus:
                    Focus(link, wxEVT_SET_FOCUS);
                    break;
                case Step::Blur:
                    Focus(link, wxEVT_KILL_FOCUS);
                    break;
                case Step::Press:
                    Mouse(link, wxEVT_LEFT_DOWN, inside);
                    break;
                case Step::Release:
                    Mouse(link, wxEVT_LEFT_UP, inside);
                    break;
                case Step::Space:
                    Key(link, WXK_SPACE);
                    break;
                case Step::OtherKey:
                    Key(link, 'A');
                    break;
            }
        }
    }

    wxPanel* panel = nullptr;
    std::vector<wxString> opened;
    bool openSucceeds = true;
};

// The link inherits the static's id, position and text, and with the default style gets an
// underline, the hand cursor and a tooltip that shows the target.
TEST_F(HyperLinkTest, BindingTakesThePlaceOfTheStatic) {
    Link* const link = Bind("Zentrop", "mailto:a@example.org");

    EXPECT_EQ(panel->FindWindow(1001), link);
    EXPECT_EQ(link->GetPosition(), kStaticAt);
    EXPECT_EQ(link->GetLinkStyle(), Link::kDefaultStyle);
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    EXPECT_TRUE(link->GetCursor().IsSameAs(Link::HandCursor()));
    ASSERT_NE(link->GetToolTip(), nullptr);
    EXPECT_EQ(link->GetToolTip()->GetTip(), "mailto:a@example.org");
    EXPECT_EQ(link->CurrentTextColour(), Link::LinkColour());
}

// The text and target given to Bind, then the label and the opened target expected from them. An
// empty string stands for one that was not given.
struct FillCase {
    const char* name;
    const char* text;
    const char* target;
    const char* shownText;
    const char* openedTarget;
};

class HyperLinkFillTest : public HyperLinkTest, public testing::WithParamInterface<FillCase> {};

TEST_P(HyperLinkFillTest, TextAndTargetStandInForEachOther) {
    const FillCase& c = GetParam();
    Link* const link = Bind(wxString::FromUTF8(c.text), wxString::FromUTF8(c.target));

    EXPECT_EQ(link->GetLabel(), wxString::FromUTF8(c.shownText));
    EXPECT_EQ(link->GetTarget(), wxString::FromUTF8(c.openedTarget));
    // The space bar opens without a focus step before it, as the key event goes directly to the
    // link.
    Run(link, {Step::Space});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], wxString::FromUTF8(c.openedTarget));
}

// With no text the label shows the target, and with no target the label is what gets opened; with
// both given, neither changes. GoogleTest allows letters, digits and underscores in the case
// names, hence the separate name field.
INSTANTIATE_TEST_SUITE_P(
    Binding, HyperLinkFillTest,
    testing::Values(FillCase{"EmptyText", "", "mailto:a@example.org", "mailto:a@example.org",
                             "mailto:a@example.org"},
                    FillCase{"NoTarget", "Zentrop 工作室", "", "Zentrop 工作室", "Zentrop 工作室"},
                    FillCase{"Both", "Zentrop", "https://zentrop.example/", "Zentrop",
                             "https://zentrop.example/"}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(HyperLinkTest, NoHandCursorStyleKeepsTheDefaultCursor) {
    Link* const link = Bind("Zentrop", {}, 0, 0, Link::LINK_NO_HAND_CURSOR);
    // An invalid cursor means that none was set on the link, so the usual one applies.
    EXPECT_FALSE(link->GetCursor().IsOk());
}

// The alignment flags of the static; 0 means left and top.
struct FitCase {
    const char* name;
    long alignment;
};

class HyperLinkFitTest : public HyperLinkTest, public testing::WithParamInterface<FitCase> {};

// The text's edge (or centre) that the alignment names stays where the static had it.
TEST_P(HyperLinkFitTest, FittingKeepsTheAlignedEdge) {
    const long alignment = GetParam().alignment;
    Link* const link = Bind(wxString::FromUTF8("Zentrop 软件工作室"), {}, alignment);
    const wxSize text = link->GetTextExtent(link->GetLabel());
    const wxRect rect = link->GetRect();
    const wxRect before(kStaticAt, kStaticSize);

    // Centring insets both sides by half the slack, rounded down: one pixel may be left over.
    const int widthSlack = (alignment & wxALIGN_CENTRE_HORIZONTAL) != 0 ? 1 : 0;
    const int heightSlack = (alignment & wxALIGN_CENTRE_VERTICAL) != 0 ? 1 : 0;
    EXPECT_GE(rect.width, text.x);
    EXPECT_LE(rect.width, text.x + widthSlack);
    EXPECT_GE(rect.height, text.y);
    EXPECT_LE(rect.height, text.y + heightSlack);
    if ((alignment & wxALIGN_CENTRE_HORIZONTAL) != 0) {
        // Compared in floating point and within a pixel, since odd widths put the centre on a half
        // pixel.
        EXPECT_NEAR(rect.x + rect.width / 2.0, before.x + before.width / 2.0, 1.0);
    } else if ((alignment & wxALIGN_RIGHT) != 0) {
        // The right edge must stay at 10 + 200 = 210, whatever width the text has in the present
        // font.
        EXPECT_EQ(rect.x + rect.width, before.x + before.width);
    } else {
        EXPECT_EQ(rect.x, before.x);
    }
    if ((alignment & wxALIGN_CENTRE_VERTICAL) != 0) {
        EXPECT_NEAR(rect.y + rect.height / 2.0, before.y + before.height / 2.0, 1.0);
    } else {
        EXPECT_EQ(rect.y, before.y);
    }
}

// The last case combines both directions, so its right edge and its vertical centre must hold at
// the same time.
INSTANTIATE_TEST_SUITE_P(
    Alignments, HyperLinkFitTest,
    testing::Values(FitCase{"Left", 0}, FitCase{"Right", wxALIGN_RIGHT},
                    FitCase{"Centre", wxALIGN_CENTRE_HORIZONTAL},
                    FitCase{"CentreImage", wxALIGN_CENTRE_VERTICAL},
                    FitCase{"RightCentreImage", wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Taking the flag away before attaching leaves the full 200 by 40 rectangle. Adding it later must
// fit the link at once, not at the next binding.
TEST_F(HyperLinkTest, WithoutFitTextTheStaticsRectangleStaysUntilFitIsAdded) {
    Link* const link = Bind("Zentrop", {}, 0, Link::LINK_FIT_TEXT);
    EXPECT_EQ(link->GetRect(), wxRect(kStaticAt, kStaticSize));

    EXPECT_TRUE(link->ChangeStyle(0, Link::LINK_FIT_TEXT));
    EXPECT_EQ(link->GetSize().x, link->GetTextExtent("Zentrop").x);
}

// The three arguments of ChangeStyle, then its expected result, the flags afterwards and whether
// the font is underlined.
struct StyleCase {
    const char* name;
    unsigned long remove;
    unsigned long add;
    bool applyNow;
    bool result;
    unsigned long style;
    bool underlined;
};

class HyperLinkStyleTest : public HyperLinkTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(HyperLinkStyleTest, ChangeStyle) {
    const StyleCase& c = GetParam();
    Link* const link = Bind("Zentrop");

    EXPECT_EQ(link->ChangeStyle(c.remove, c.add, c.applyNow), c.result);
    EXPECT_EQ(link->GetLinkStyle(), c.style);
    EXPECT_EQ(link->GetFont().GetUnderlined(), c.underlined);
}

// The default style works out as 0x15: without the underline flag 0x01 it is 0x14, and with the
// hover flag 0x02 it is 0x17. The swap takes out 0x14 and adds 0x08, giving 0x09. Where remove and
// add share a flag, the whole call is expected to change nothing and return false, even for
// LINK_FIT_TEXT, which just remove names in the second row. With applyNow false the flags change,
// but the font keeps its underline.
INSTANTIATE_TEST_SUITE_P(
    Changes, HyperLinkStyleTest,
    testing::Values(
        StyleCase{"UnderlineRemovedAndAdded", Link::LINK_UNDERLINE, Link::LINK_UNDERLINE, true,
                  false, Link::kDefaultStyle, true},
        StyleCase{"UnsetFlagRemovedAndAdded", Link::LINK_HOVER_COLOUR | Link::LINK_FIT_TEXT,
                  Link::LINK_HOVER_COLOUR, true, false, Link::kDefaultStyle, true},
        StyleCase{"UnderlineRemoved", Link::LINK_UNDERLINE, 0, true, true, 0x14, false},
        StyleCase{"UnderlineRemovedLater", Link::LINK_UNDERLINE, 0, false, true, 0x14, true},
        StyleCase{"HoverAdded", 0, Link::LINK_HOVER_COLOUR, true, true, 0x17, true},
        StyleCase{"SwapPressFlags", Link::LINK_FOCUS_ON_PRESS | Link::LINK_FIT_TEXT,
                  Link::LINK_OPEN_ON_PRESS, true, true, 0x09, true}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// The flags added to the default style, the steps to run and how many times the target must be
// opened.
struct OpenCase {
    const char* name;
    unsigned long addStyle;
    std::vector<Step> steps;
    std::size_t opens;
};

class HyperLinkOpenTest : public HyperLinkTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(HyperLinkOpenTest, OpensTheTarget) {
    const OpenCase& c = GetParam();
    Link* const link = Bind("Zentrop", "https://zentrop.example/", 0, 0, c.addStyle);
    Run(link, c.steps);
    EXPECT_EQ(opened.size(), c.opens);
    // The opener succeeds in these cases, so the link is visited exactly when something was
    // opened.
    EXPECT_EQ(link->IsVisited(), c.opens > 0);
}

// By default a press just arms the link and the release opens it, so a release alone, whose press
// happened elsewhere, opens nothing. With LINK_OPEN_ON_PRESS the press opens and the release after
// it must not open a second time.
INSTANTIATE_TEST_SUITE_P(
    Opening, HyperLinkOpenTest,
    testing::Values(OpenCase{"ClickOpensOnRelease", 0, {Step::Press}, 0},
                    OpenCase{"Click", 0, {Step::Press, Step::Release}, 1},
                    OpenCase{"ReleaseOfAPressElsewhere", 0, {Step::Release}, 0},
                    OpenCase{"OpenOnPressOpensOnDown", Link::LINK_OPEN_ON_PRESS, {Step::Press}, 1},
                    OpenCase{"OpenOnPressNotAgainOnUp",
                             Link::LINK_OPEN_ON_PRESS,
                             {Step::Press, Step::Release},
                             1},
                    OpenCase{"SpaceBar", 0, {Step::Focus, Step::Space}, 1},
                    OpenCase{"OtherKey", 0, {Step::Focus, Step::OtherKey}, 0}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// The opener was called, but its false result keeps the link from counting as visited, so the
// colour stays that of a fresh link.
TEST_F(HyperLinkTest, FailedOpenLeavesTheLinkUnvisited) {
    openSucceeds = false;
    Link* const link = Bind("Zentrop", "nowhere:at-all");
    Run(link, {Step::Space});
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(link->IsVisited());
    EXPECT_EQ(link->CurrentTextColour(), Link::LinkColour());
}

// The expected colour is the one the link would draw its text in after the steps.
struct ColourCase {
    const char* name;
    unsigned long addStyle;
    std::vector<Step> steps;
    wxColour colour;
};

class HyperLinkColourTest : public HyperLinkTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(HyperLinkColourTest, TextColour) {
    const ColourCase& c = GetParam();
    Link* const link = Bind("Zentrop", "https://zentrop.example/", 0, 0, c.addStyle);
    Run(link, c.steps);
    EXPECT_EQ(link->CurrentTextColour(), c.colour);
}

// The order the rows pin down is hover, focus, visited, then plain link; hover counts with
// LINK_HOVER_COLOUR set, and focus unless LINK_NO_FOCUS_COLOUR is set. Focus then Space gives a
// link both focused and visited, shown in the focus colour until Blur reveals the visited one.
// GoogleTest evaluates these values in InitGoogleTest, before the environment starts wx, so the
// colour functions must not need a running application.
INSTANTIATE_TEST_SUITE_P(
    Colours, HyperLinkColourTest,
    testing::Values(
        ColourCase{"Fresh", 0, {}, Link::LinkColour()},
        ColourCase{"FocusedAfterOpen", 0, {Step::Focus, Step::Space}, Link::FocusColour()},
        ColourCase{
            "FocusLeftAfterOpen", 0, {Step::Focus, Step::Space, Step::Blur}, Link::VisitedColour()},
        ColourCase{"ClickedThenFocusLeft",
                   0,
                   {Step::Press, Step::Release, Step::Blur},
                   Link::VisitedColour()},
        ColourCase{"HoverWithoutHoverColour", 0, {Step::Hover}, Link::LinkColour()},
        ColourCase{"HoverBeatsFocus",
                   Link::LINK_HOVER_COLOUR,
                   {Step::Focus, Step::Hover},
                   Link::HoverColour()},
        ColourCase{
            "HoverLeft", Link::LINK_HOVER_COLOUR, {Step::Hover, Step::Leave}, Link::LinkColour()},
        ColourCase{"NoFocusColour",
                   Link::LINK_NO_FOCUS_COLOUR,
                   {Step::Focus, Step::Space},
                   Link::VisitedColour()}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(HyperLinkTest, TheCaptureIsHeldOnlyWhileThePointerIsOver) {
    Link* const link = Bind("Zentrop");

    Run(link, {Step::Hover});
    EXPECT_TRUE(link->IsHovering());
    EXPECT_TRUE(link->HasCapture());

    // A further motion inside the link must leave the capture in place.
    Run(link, {Step::Hover});
    EXPECT_TRUE(link->HasCapture());

    Run(link, {Step::Leave});
    EXPECT_FALSE(link->IsHovering());
    EXPECT_FALSE(link->HasCapture());
    // Asked of wx as a whole, because the capture could also have gone to another window.
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);

    // Over and out again: no capture is left behind by the second round.
    Run(link, {Step::Hover, Step::Leave});
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

// The hover state must go as well, although no motion outside the link has been reported.
TEST_F(HyperLinkTest, LosingTheFocusClearsHoverAndFocus) {
    Link* const link = Bind("Zentrop", {}, 0, 0, Link::LINK_HOVER_COLOUR);
    Run(link, {Step::Focus, Step::Hover, Step::Blur});
    EXPECT_FALSE(link->IsHovering());
    EXPECT_FALSE(link->HasFocusFlag());
}

TEST_F(HyperLinkTest, PressTakesTheKeyboardFocusOnlyWithFocusOnPress) {
    // Both links lie at the same place with the same id. That does not matter, since events are
    // handed to the link object itself.
    Link* const taking = Bind("Zentrop");
    Link* const keeping = Bind("Zentrop", {}, 0, Link::LINK_FOCUS_ON_PRESS);

    Run(taking, {Step::Press});
    // Here the real keyboard focus is checked, which the press handler must request and the
    // toolkit may grant later.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return wxWindow::FindFocus() == taking; }));

    Run(keeping, {Step::Press});
    // The condition never holds, so this pumps events for the full 100 ms and gives an unwanted
    // focus change time to show.
    testsupport::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(wxWindow::FindFocus(), taking);
    // The flag is set all the same, so the release opens.
    EXPECT_TRUE(keeping->HasFocusFlag());
}

}  // namespace
