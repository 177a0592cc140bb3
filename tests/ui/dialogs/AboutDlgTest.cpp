#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <functional>
#include <string_view>

#include "app/AboutDlg.h"
#include "app/ZtHyperLink.h"
#include "res/Dialogs.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

wxString Text(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

wxFrame* Parent() {
    return testsupport::WxTestEnvironment::Frame();
}

TEST(AboutDlgTest, ShowsTheTemplateWithAMailLink) {
    CAboutDlg box(Parent());
    box.InitDialog();
    CZtHyperLink* const link = box.GetLink();
    ASSERT_NE(link, nullptr);

    EXPECT_EQ(box.GetTitle(), "关于 Tabrino");
    EXPECT_EQ(box.FindWindow(res::IDC_ABOUT_LINK), link);
    EXPECT_EQ(link->GetLabel(), Text(res::kRightsHolderName));
    EXPECT_EQ(link->GetTarget(), "mailto:" + Text(res::kContactAddress));
    EXPECT_FALSE(link->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetLinkStyle(), CZtHyperLink::kDefaultStyle & ~CZtHyperLink::LINK_UNDERLINE);
    // Fitted to its text, at the template's place.
    EXPECT_EQ(link->GetSize().x, link->GetTextExtent(link->GetLabel()).x);
    EXPECT_EQ(link->GetPosition(), box.ConvertDialogToPixels(wxPoint(81, 51)));

    auto* const ok = wxDynamicCast(box.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "确定");
    EXPECT_EQ(box.GetDefaultItem(), ok);
    EXPECT_EQ(box.GetClientSize(), box.ConvertDialogToPixels(wxSize(234, 79)));

    bool productLine = false;
    bool rightsLabel = false;
    for (const wxWindow* child : box.GetChildren()) {
        if (const auto* text = wxDynamicCast(child, wxStaticText)) {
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

TEST(AboutDlgTest, ShowAboutBoxRunsModallyWithTheLinkBound) {
    bool sawLink = false;
    // Looks again on every turn of the loop until the box runs modally, then ends it.
    std::function<void()> endBox = [&] {
        for (wxWindow* const window : wxTopLevelWindows) {
            auto* const box = dynamic_cast<CAboutDlg*>(window);
            if (box != nullptr && box->IsModal()) {
                sawLink = box->GetLink() != nullptr;
                box->EndModal(wxID_OK);
                return;
            }
        }
        Parent()->CallAfter(endBox);
    };
    Parent()->CallAfter(endBox);
    ShowAboutBox(Parent());
    EXPECT_TRUE(sawLink);
}

}  // namespace
