/*
 * Checks how the rebar places child windows in bands: which row a band lands on, how a row shares
 * out its width, where a child sits in its band, and what happens when a child is hidden, resized,
 * destroyed or refused. The fixture puts the same four bands on a bar 600 wide, and band indexes
 * follow the order of the AddBand calls. A test then changes a child or the bar, pumps events so
 * that the layout can catch up, and compares the new rectangles with those it read before the
 * change.
 */
#include <wx/panel.h>

#include <array>
#include <cstdlib>

#include "KitFixture.h"
#include "kit/CCJReBar.h"
#include "kit/CCJToolBar.h"

namespace {

const wxString kAddressText = wxString::FromUTF8("地址：");

// The main window's four bands: menu bar with gripper, the fixed-size animated icon on the
// same row, then the toolbar and the labelled address box on rows of their own.
class ReBarTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        rebar = new CCJReBar;
        ASSERT_TRUE(rebar->Create(frame));
        new wxPanel(frame);  // the page area; a frame stretches a lone child over itself
        // Later expectations rest on this width: the last pixel of the bar is 599, and a band
        // alone on its row is 600 wide.
        rebar->SetSize(0, 0, 600, 100);
        menu = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 24));
        icon = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(25, 25));
        tools = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 30));
        address = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 28));
        ASSERT_TRUE(rebar->AddBand(menu, "", RBBS_GRIPPERALWAYS, wxNullBitmap));
        ASSERT_TRUE(rebar->AddBand(icon, "", RBBS_FIXEDSIZE | RBBS_FIXEDBMP, wxNullBitmap));
        ASSERT_TRUE(rebar->AddBand(tools, "", RBBS_BREAK | RBBS_FIXEDBMP, wxNullBitmap));
        ASSERT_TRUE(
            rebar->AddBand(address, kAddressText, RBBS_BREAK | RBBS_FIXEDBMP, wxNullBitmap));
        Pump();
    }

    // Asks the bar afresh on each call, so a test that compares before and after must keep its own
    // copy of the first answer.
    wxRect Band(size_t index) const { return rebar->GetBandRect(index); }

    CCJReBar* rebar = nullptr;
    wxPanel* menu = nullptr;
    wxPanel* icon = nullptr;
    wxPanel* tools = nullptr;
    wxPanel* address = nullptr;
};

TEST_F(ReBarTest, BreakStyleStartsRowsAndRowsStack) {
    EXPECT_EQ(rebar->GetBandCount(), 4u);
    // Four bands give three rows because only bands 2 and 3 carry RBBS_BREAK; band 1 joins the row
    // of band 0.
    EXPECT_EQ(rebar->GetRowCount(), 3);
    EXPECT_EQ(Band(1).y, Band(0).y);
    EXPECT_EQ(Band(1).height, Band(0).height);
    // GetBottom is the last pixel inside a rectangle, so adding 1 gives the first pixel below it:
    // the rows touch without a gap or an overlap.
    EXPECT_EQ(Band(2).y, Band(0).GetBottom() + 1);
    EXPECT_EQ(Band(3).y, Band(2).GetBottom() + 1);
    EXPECT_EQ(rebar->GetBestSize().y, Band(3).GetBottom() + 1);
}

TEST_F(ReBarTest, ChildrenMoveIntoTheirBands) {
    for (size_t index = 0; index < rebar->GetBandCount(); ++index) {
        wxWindow* child = std::array<wxWindow*, 4>{menu, icon, tools, address}[index];
        EXPECT_EQ(child->GetParent(), rebar);
        // A child's rectangle is relative to its parent, so it can be compared with the band only
        // because the child now belongs to the rebar.
        EXPECT_TRUE(Band(index).Contains(child->GetRect())) << "band " << index;
    }
}

TEST_F(ReBarTest, FixedSizeBandKeepsItsChildAtTheRowEnd) {
    EXPECT_EQ(icon->GetSize(), wxSize(25, 25));
    EXPECT_EQ(Band(1).GetRight(), 599);
    const int menuBand = Band(0).width;
    const int menuWidth = menu->GetSize().x;
    rebar->SetSize(800, rebar->GetSize().y);
    Pump();
    EXPECT_EQ(icon->GetSize(), wxSize(25, 25));
    EXPECT_EQ(Band(1).GetRight(), 799);
    // The bar grows from 600 to 800, and all of the 200 extra pixels go to the menu's band; the
    // icon's band only moves right.
    EXPECT_EQ(Band(0).width, menuBand + 200);
    EXPECT_EQ(menu->GetSize().x, menuWidth + 200);
}

TEST_F(ReBarTest, StretchBandsFillTheirRow) {
    for (const size_t index : {2u, 3u}) {
        EXPECT_EQ(Band(index).x, 0);
        EXPECT_EQ(Band(index).width, 600);
    }
    EXPECT_GT(tools->GetSize().x, 500);
}

TEST_F(ReBarTest, BandTextSitsLeftOfTheChild) {
    const int textWidth = rebar->GetTextExtent(kAddressText).x;
    const int unlabelled = tools->GetPosition().x - Band(2).x;
    const int labelled = address->GetPosition().x - Band(3).x;
    // Band 2 has no text, so its child's offset is the cost of the fixed parts alone. The label
    // must add at least its own width to that, and less than 20 pixels of spacing besides.
    EXPECT_GE(labelled, unlabelled + textWidth);
    EXPECT_LT(labelled, unlabelled + textWidth + 20);
    EXPECT_EQ(address->GetRect().GetRight(), tools->GetRect().GetRight());
}

TEST_F(ReBarTest, ChildrenAreCentredVertically) {
    for (wxWindow* child : {static_cast<wxWindow*>(menu), static_cast<wxWindow*>(icon)}) {
        const wxRect rect = child->GetRect();
        const int above = rect.y - Band(0).y;
        const int below = Band(0).GetBottom() - rect.GetBottom();
        // Exact equality would be too strict: a child 25 high in a row of 30, say, leaves 2 pixels
        // on one side and 3 on the other.
        EXPECT_LE(std::abs(above - below), 3);
    }
}

TEST_F(ReBarTest, HiddenChildLeavesItsBandInPlace) {
    const wxRect iconBand = Band(1);
    const wxRect addressBand = Band(3);
    const wxPoint addressAt = address->GetPosition();
    icon->Hide();
    address->Hide();
    Pump();
    EXPECT_EQ(Band(1), iconBand);
    EXPECT_EQ(Band(3), addressBand);
    address->Show();
    Pump();
    EXPECT_EQ(address->GetPosition(), addressAt);
}

TEST_F(ReBarTest, TallerChildMakesItsRowTaller) {
    const int height = rebar->GetBestSize().y;
    const int toolRow = Band(2).height;
    // The toolbar panel was made 30 high, so 40 adds 10 pixels, which must show up once in its row
    // and once in the height of the whole bar.
    tools->SetSize(tools->GetSize().x, 40);
    Pump();
    EXPECT_EQ(Band(2).height, toolRow + 10);
    EXPECT_EQ(Band(3).y, Band(2).GetBottom() + 1);
    EXPECT_EQ(rebar->GetBestSize().y, height + 10);
    EXPECT_EQ(tools->GetSize().y, 40);
}

TEST_F(ReBarTest, RefusesMissingAndRepeatedChildren) {
    EXPECT_FALSE(rebar->AddBand(nullptr, "", 0, wxNullBitmap));
    EXPECT_FALSE(rebar->AddBand(menu, "", 0, wxNullBitmap));
    EXPECT_EQ(rebar->GetBandCount(), 4u);
    // Index 4 is one past the last band and yields an empty rectangle.
    EXPECT_EQ(rebar->GetBandRect(4), wxRect());
}

TEST_F(ReBarTest, DestroyedChildLeavesNoBand) {
    icon->Destroy();
    Pump();
    EXPECT_EQ(rebar->GetBandCount(), 3u);
    EXPECT_EQ(rebar->GetRowCount(), 3);
    // With the icon gone the menu is alone on the first row and takes its full width, while the
    // row count stays at 3.
    EXPECT_EQ(Band(0).width, 600);
}

TEST_F(ReBarTest, KitChildTakesTheBandsHeightFromItsButtons) {
    auto* bar = new CCJToolBar;
    ASSERT_TRUE(bar->CreateEx(frame));
    bar->LoadToolBar({{1, 0}, {2, 1}});
    ASSERT_TRUE(rebar->AddBand(bar, "", RBBS_BREAK, wxNullBitmap));
    const int rowHeight = Band(4).height;
    const int barHeight = bar->GetSize().y;
    bar->SetSizes(wxSize(40, 44), wxSize(22, 20));
    Pump();
    EXPECT_EQ(bar->GetSize().y, 44);
    // What the row adds around the toolbar, rowHeight - barHeight, must stay the same when the
    // toolbar becomes 44 high.
    EXPECT_EQ(Band(4).height, rowHeight + 44 - barHeight);
    EXPECT_GT(bar->GetSize().x, 500) << "the band still stretches the toolbar";
}

}  // namespace
