/*
 * Checks the About box in two ways. The first tests build the dialog without showing it and
 * compare its controls with the texts and positions of the template. The last one runs the
 * application's modal box and drives it from inside its own event loop with real pointer and
 * keyboard input, which takes the xdotool program and a window manager. The link's opener is
 * replaced wherever it is used, so no mail program starts.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AboutDlg.h"
#include "app/ZtHyperLink.h"
#include "res/Dialogs.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

// Passes the length along, because a string_view need not end in a null character.
wxString Text(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

wxFrame* Parent() {
    return testsupport::WxTestEnvironment::Frame();
}

TEST(AboutDlgTest, ShowsTheTemplateWithAMailLink) {
    CAboutDlg box(Parent());
    // The dialog is not shown here, so the initialisation that showing it would trigger is started
    // by hand.
    box.InitDialog();
    CZtHyperLink* const link = box.GetLink();
    ASSERT_NE(link, nullptr);

    EXPECT_EQ(box.GetTitle(), wxString::FromUTF8("关于 Tabrino"));
    EXPECT_EQ(box.FindWindow(res::IDC_ABOUT_LINK), link);
    EXPECT_EQ(link->GetLabel(), Text(res::kRightsHolderName));
    EXPECT_EQ(link->GetTarget(), "mailto:" + Text(res::kContactAddress));
    EXPECT_FALSE(link->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetLinkStyle(), CZtHyperLink::kDefaultStyle & ~CZtHyperLink::LINK_UNDERLINE);
    // Fitted to its text, at the template's place.
    EXPECT_EQ(link->GetSize().x, link->GetTextExtent(link->GetLabel()).x);
    // Dialog units depend on the dialog's font, so the expected place is converted by the box
    // itself instead of being given in pixels.
    EXPECT_EQ(link->GetPosition(), box.ConvertDialogToPixels(wxPoint(81, 51)));

    auto* const ok = wxDynamicCast(box.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), wxString::FromUTF8("确定"));
    EXPECT_EQ(box.GetDefaultItem(), ok);
    EXPECT_EQ(box.GetClientSize(), box.ConvertDialogToPixels(wxSize(234, 79)));

    // The two static texts are looked for among all children, in whatever order they were made; a
    // flag stays true once its text has turned up.
    bool productLine = false;
    bool rightsLabel = false;
    for (const wxWindow* child : box.GetChildren()) {
        // Not wxDynamicCast: its macro casts down before it checks the class.
        if (const auto* text = dynamic_cast<const wxStaticText*>(child)) {
            productLine = productLine || text->GetLabelText() == Text(res::kProductLine);
            rightsLabel = rightsLabel || text->GetLabelText() == Text(res::kRightsHolderLabel);
        }
    }
    EXPECT_TRUE(productLine);
    EXPECT_TRUE(rightsLabel);
}

TEST(AboutDlgTest, EachShowingStartsWithAnUnvisitedLink) {
    {
        CAboutDlg first(Parent());
        first.InitDialog();
        ASSERT_NE(first.GetLink(), nullptr);
        // An opener that reports success is enough to mark the link visited, which the second box
        // must not inherit.
        first.GetLink()->SetOpener([](const wxString&) { return true; });
        first.GetLink()->OpenTarget();
        ASSERT_TRUE(first.GetLink()->IsVisited());
    }
    CAboutDlg second(Parent());
    second.InitDialog();
    ASSERT_NE(second.GetLink(), nullptr);
    EXPECT_FALSE(second.GetLink()->IsVisited());
    EXPECT_EQ(second.GetLink()->CurrentTextColour(), CZtHyperLink::LinkColour());
}

// Runs the application's About box and, once it is modal, the body on it; then ends it.
void InModalAboutBox(const std::function<void(CAboutDlg&)>& body) {
    // Runs from the event loop and posts itself again until the box is modal. It is captured by
    // reference, which holds because ShowAboutBox blocks until EndModal; after the body it returns
    // without posting, so no call is left pending once this function ends. A failed ASSERT in the
    // body leaves the body alone, and the box is still ended.
    std::function<void()> drive = [&] {
        for (wxWindow* const window : wxTopLevelWindows) {
            auto* const box = dynamic_cast<CAboutDlg*>(window);
            if (box != nullptr && box->IsModal()) {
                body(*box);
                box->EndModal(wxID_OK);
                return;
            }
        }
        Parent()->CallAfter(drive);
    };
    Parent()->CallAfter(drive);
    ShowAboutBox(Parent());
}

// A box opened without a user's click may be left unfocused, below the test frame, by the
// window manager: activate it as a user would.
void Activate(wxWindow* window) {
    // The X11 window id is what xdotool takes. With --sync it waits for the window manager to
    // activate the window; the pumping afterwards lets wx take note of the focus.
    const auto id = gdk_x11_window_get_xid(gtk_widget_get_window(window->GetHandle()));
    const std::string command = "xdotool windowactivate --sync " + std::to_string(id);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    testsupport::PumpUntil(
        [window] { return window->HasFocus() || window->IsDescendant(wxWindow::FindFocus()); });
}

// With the real pointer and keyboard: hover, click, space bar, pointer away, focus away.
TEST(AboutDlgTest, ClickingTheLinkOpensTheMailAndShowsFocusThenVisited) {
    // Filled while the box is open and compared after it has closed, so it lives outside the body.
    std::vector<wxString> opened;
    InModalAboutBox([&opened](CAboutDlg& box) {
        CZtHyperLink* const link = box.GetLink();
        ASSERT_NE(link, nullptr);
        link->SetOpener([&opened](const wxString& target) {
            opened.push_back(target);
            return true;
        });
        ASSERT_TRUE(testsupport::PumpUntil([link] { return link->IsShownOnScreen(); }));

        Activate(&box);
        wxUIActionSimulator pointer;
        // Point at the link until the toolkit reports the pointer there.
        int nudge = 0;
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            // The horizontal offset alternates between 4 and 3 pixels, because moving the pointer
            // to where it already is would produce no motion event.
            pointer.MouseMove(link->GetScreenRect().GetPosition() + wxPoint(3 + ++nudge % 2, 3));
            return link->IsHovering();
        }));
        EXPECT_TRUE(link->HasCapture());
        pointer.MouseClick();
        ASSERT_TRUE(testsupport::PumpUntil([&opened] { return !opened.empty(); }));
        EXPECT_TRUE(testsupport::PumpUntil([link] { return link->HasFocus(); }));
        // The link is visited by now, but the focus colour takes precedence until the focus
        // leaves.
        EXPECT_EQ(link->CurrentTextColour(), CZtHyperLink::FocusColour());
        // The keyboard focus is real: the space bar reaches the link.
        pointer.Char(WXK_SPACE);
        EXPECT_TRUE(testsupport::PumpUntil([&opened] { return opened.size() == 2; }));

        // Well outside the box: the link must let go of the mouse, or it would keep receiving
        // clicks meant for other windows.
        pointer.MouseMove(box.GetScreenRect().GetBottomRight() + wxPoint(40, 40));
        EXPECT_TRUE(testsupport::PumpUntil([] { return wxWindow::GetCapture() == nullptr; }));
        EXPECT_FALSE(link->IsHovering());

        box.FindWindow(wxID_OK)->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([link] { return !link->HasFocusFlag(); }));
        EXPECT_EQ(link->CurrentTextColour(), CZtHyperLink::VisitedColour());
    });
    const wxString mail = "mailto:" + Text(res::kContactAddress);
    // One entry from the click and one from the space bar, both with the same target.
    EXPECT_EQ(opened, (std::vector<wxString>{mail, mail}));
}

}  // namespace
