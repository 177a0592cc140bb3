/*
 * Stacks child windows in horizontal rows of bands and paints the surface around them. Rows are
 * not stored but worked out from the band list on demand; a layout pass writes the band and child
 * rectangles that painting and the rectangle getters then read. Resizing, showing or destroying a
 * child leads back to a layout through one request method, which postpones the work while a pass
 * is running. A changed total height is passed up to the parent. Create has to succeed before
 * bands are added, because adding one uses the accessible object made there.
 */
#include "kit/CCJReBar.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <numeric>

#include "kit/BandBackground.h"
#include "kit/KitWindowId.h"
#include "kit/ReBarAccessible.h"
#include "kit/ThemeColours.h"

namespace {

constexpr int kPadX = 4;
constexpr int kPadY = 2;
constexpr int kGripperWidth = 8;
constexpr int kTextGap = 4;
constexpr int kRowLine = 2;  // room for the line under every row

wxSize RequestedSize(const wxWindow& child) {
    const wxSize size = child.GetSize();
    const wxSize best = child.GetBestSize();
    // Falls back to the best size per axis: a child at 0 x 24 with a best size of 80 x 20 asks for
    // 80 x 24.
    return {size.x > 0 ? size.x : best.x, size.y > 0 ? size.y : best.y};
}

}  // namespace

CCJReBar::CCJReBar() = default;

CCJReBar::~CCJReBar() {
    // The base class destroys the children after this class's members are gone, so their events
    // must no longer lead here.
    for (const Band& band : m_bands) {
        WatchChild(band.child, false);
    }
}

bool CCJReBar::Create(wxWindow* parent, wxWindowID id) {
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(
            parent, CreationId(id), wxDefaultPosition, wxDefaultSize,
            wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    SetId(id);
    Bind(wxEVT_PAINT, &CCJReBar::OnPaint, this);
    Bind(wxEVT_SIZE, &CCJReBar::OnSize, this);
    m_accessible = std::make_unique<CReBarAccessible>(*this);
    return true;
}

bool CCJReBar::AddBand(wxWindow* child, const wxString& text, long bandStyle,
                       const wxBitmap& background) {
    // A window gets one band at most, which lets FindBand and the destroy handler stop at the
    // first match.
    if (child == nullptr || child == this || FindBand(child) != nullptr) {
        return false;
    }
    // Reparent returns false when the parent is already the same, so that case is tested first.
    if (child->GetParent() != this && !child->Reparent(this)) {
        return false;
    }
    Band band;
    band.child = child;
    band.text = text;
    band.style = bandStyle;
    band.background = background;
    band.childSize = RequestedSize(*child);
    m_bands.push_back(band);
    ApplyBackground(m_bands.back());
    WatchChild(child, true);
    Layout();
    m_accessible->Changed();
    return true;
}

size_t CCJReBar::GetBandCount() const {
    return m_bands.size();
}

int CCJReBar::GetRowCount() const {
    return static_cast<int>(Rows().size());
}

wxRect CCJReBar::GetBandRect(size_t index) const {
    return index < m_bands.size() ? m_bands[index].rect : wxRect();
}

wxWindow* CCJReBar::GetBandChild(size_t index) const {
    return index < m_bands.size() ? m_bands[index].child : nullptr;
}

wxString CCJReBar::GetBandText(size_t index) const {
    return index < m_bands.size() ? m_bands[index].text : wxString();
}

wxRect CCJReBar::GetBandTextRect(size_t index) const {
    return index < m_bands.size() ? TextRect(m_bands[index]) : wxRect();
}

void CCJReBar::SetBandsBitmap(const wxBitmap& bitmap) {
    for (Band& band : m_bands) {
        band.background = bitmap;
        ApplyBackground(band);
    }
    Refresh();
}

bool CCJReBar::Layout() {
    // Placing a child can raise its size event at once; while this flag is set, RequestLayout
    // postpones instead of starting a nested pass.
    m_inLayout = true;
    int top = 0;
    for (const Row& row : Rows()) {
        const int height = RowHeight(row);
        LayoutRow(row, top, height);
        top += height;
    }
    m_inLayout = false;
    // Row heights do not depend on the client width, so the pass that follows the parent's answer
    // finds the same height and posts nothing more.
    if (top != m_height) {
        // The frame places the rebar by its best height, so tell it to look again.
        m_height = top;
        InvalidateBestSize();
        if (GetParent() != nullptr) {
            GetParent()->PostSizeEvent();
        }
    }
    Refresh();
    return true;
}

wxSize CCJReBar::DoGetBestSize() const {
    int width = 0;
    int height = 0;
    for (const Row& row : Rows()) {
        const int rowWidth = std::accumulate(
            row.begin(), row.end(), 0,
            [this](int sum, size_t index) { return sum + NaturalWidth(m_bands[index]); });
        width = std::max(width, rowWidth);
        height += RowHeight(row);
    }
    return {width, height};
}

// A band with RBBS_BREAK opens a row, and the first band does so without it: with the bit on band
// 2 alone, three bands give {0, 1} and {2}.
std::vector<CCJReBar::Row> CCJReBar::Rows() const {
    std::vector<Row> rows;
    for (size_t index = 0; index < m_bands.size(); ++index) {
        if (rows.empty() || (m_bands[index].style & RBBS_BREAK)) {
            rows.emplace_back();
        }
        rows.back().push_back(index);
    }
    return rows;
}

// Room to the left of the child. A gripper and a 30 pixel label take 4 + 8 + 30 + 4 = 46; with
// neither, 4 remain. TextRect repeats the left part of this sum, so change both together.
int CCJReBar::HeaderWidth(const Band& band) const {
    int width = kPadX;
    if (band.style & RBBS_GRIPPERALWAYS) {
        width += kGripperWidth;
    }
    if (!band.text.empty()) {
        width += GetTextExtent(band.text).x + kTextGap;
    }
    return width;
}

wxRect CCJReBar::TextRect(const Band& band) const {
    if (band.text.empty()) {
        return {};
    }
    const wxSize extent = GetTextExtent(band.text);
    // Centres the label in the band without its padding and line: of 28 pixels 28 - 4 - 2 = 22 are
    // left, and a 16 pixel text starts 2 + 3 = 5 below the band's top.
    const int contentHeight = band.rect.height - 2 * kPadY - kRowLine;
    const int left = band.rect.x + kPadX + ((band.style & RBBS_GRIPPERALWAYS) ? kGripperWidth : 0);
    return {wxPoint(left, band.rect.y + kPadY + (contentHeight - extent.y) / 2), extent};
}

int CCJReBar::NaturalWidth(const Band& band) const {
    return HeaderWidth(band) + band.childSize.x + kPadX;
}

int CCJReBar::RowHeight(const Row& row) const {
    int content = 0;
    for (const size_t index : row) {
        const Band& band = m_bands[index];
        content = std::max(content, band.childSize.y);
        if (!band.text.empty()) {
            content = std::max(content, GetTextExtent(band.text).y);
        }
    }
    return content + 2 * kPadY + kRowLine;
}

void CCJReBar::LayoutRow(const Row& row, int top, int height) {
    // Every band gets its natural width but the last stretchable one, which takes the rest.
    const auto stretch = std::find_if(row.rbegin(), row.rend(), [this](size_t index) {
        return !(m_bands[index].style & RBBS_FIXEDSIZE);
    });
    const int natural = std::accumulate(row.begin(), row.end(), 0, [this](int sum, size_t index) {
        return sum + NaturalWidth(m_bands[index]);
    });
    // With 400 pixels and natural widths of 150 and 120, 130 are spare and the stretching band
    // grows by them. In a narrow rebar spare is negative and the same band shrinks.
    const int spare = GetClientSize().x - natural;
    int left = 0;
    for (const size_t index : row) {
        Band& band = m_bands[index];
        int width = NaturalWidth(band);
        if (stretch != row.rend() && index == *stretch) {
            // It keeps at least its header and right padding. The other bands are not shrunk, so
            // the row may run past the right edge.
            width = std::max(width + spare, HeaderWidth(band) + kPadX);
        }
        band.rect = wxRect(left, top, width, height);
        PlaceChild(band);
        left += width;
    }
}

void CCJReBar::PlaceChild(Band& band) {
    const int header = HeaderWidth(band);
    const int contentHeight = band.rect.height - 2 * kPadY - kRowLine;
    const wxSize size((band.style & RBBS_FIXEDSIZE) ? band.childSize.x
                                                    : std::max(band.rect.width - header - kPadX, 0),
                      band.childSize.y);
    const wxPoint at(band.rect.x + header, band.rect.y + kPadY + (contentHeight - size.y) / 2);
    // Stored before SetSize, because OnChildSize compares the event with it to recognise the
    // layout's own resizing.
    band.childRect = wxRect(at, size);
    if (band.child->GetRect() == band.childRect) {
        return;
    }
    const bool moved = band.child->GetPosition() != at;
    band.child->SetSize(band.childRect);
    // A kit control tiles the band bitmap from the rebar's origin: a move changes its picture.
    if (moved && dynamic_cast<CBandChild*>(band.child) != nullptr) {
        band.child->Refresh();
    }
}

CCJReBar::Band* CCJReBar::FindBand(const wxObject* child) {
    const auto found = std::find_if(m_bands.begin(), m_bands.end(),
                                    [child](const Band& band) { return band.child == child; });
    return found == m_bands.end() ? nullptr : &*found;
}

void CCJReBar::WatchChild(wxWindow* child, bool watch) {
    if (watch) {
        child->Bind(wxEVT_SIZE, &CCJReBar::OnChildSize, this);
        child->Bind(wxEVT_SHOW, &CCJReBar::OnChildShow, this);
        child->Bind(wxEVT_DESTROY, &CCJReBar::OnChildDestroy, this);
    } else {
        child->Unbind(wxEVT_SIZE, &CCJReBar::OnChildSize, this);
        child->Unbind(wxEVT_SHOW, &CCJReBar::OnChildShow, this);
        child->Unbind(wxEVT_DESTROY, &CCJReBar::OnChildDestroy, this);
    }
}

// Runs the layout at once, or from the event loop when one is in progress; however many children
// ask meanwhile, one call is queued.
void CCJReBar::RequestLayout() {
    if (!m_inLayout) {
        Layout();
        return;
    }
    if (m_layoutPending) {
        return;
    }
    m_layoutPending = true;
    CallAfter([this] {
        // Cleared first, so a request raised during this layout can queue the next one.
        m_layoutPending = false;
        Layout();
    });
}

void CCJReBar::ApplyBackground(Band& band) {
    if (auto* kit = dynamic_cast<CBandChild*>(band.child)) {
        kit->SetBandBackground(band.background);
    }
}

void CCJReBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const ThemeColours& colours = ThemeColours::Current();
    dc.SetBackground(wxBrush(colours.ground));
    dc.Clear();
    // Labels are measured with the window's font in TextRect and HeaderWidth, so they must be
    // drawn with it.
    dc.SetFont(GetFont());
    dc.SetTextForeground(colours.text);
    for (const Row& row : Rows()) {
        for (const size_t index : row) {
            const Band& band = m_bands[index];
            PaintBandBackground(dc, *this, band.background, band.rect);
            PaintGripper(dc, band);
            if (!band.text.empty()) {
                dc.DrawText(band.text, TextRect(band).GetPosition());
            }
            PaintBorders(dc, band, index == row.front());
        }
    }
}

void CCJReBar::PaintGripper(wxDC& dc, const Band& band) const {
    if (!(band.style & RBBS_GRIPPERALWAYS)) {
        return;
    }
    const int left = band.rect.x + kPadX - 1;
    const int top = band.rect.y + kPadY + 2;
    // For a 28 pixel band at y 0, top is 4 and bottom 21, so the dots start at 4, 7, 10, 13, 16
    // and 19.
    const int bottom = band.rect.GetBottom() - kRowLine - kPadY - 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ThemeColours::Current().border));
    for (int y = top; y + 1 <= bottom; y += 3) {
        for (const int x : {left, left + 3}) {
            dc.DrawRectangle(x, y, 2, 2);
        }
    }
}

void CCJReBar::PaintBorders(wxDC& dc, const Band& band, bool firstInRow) const {
    const wxRect& rect = band.rect;
    const int lineTop = rect.GetBottom() - kRowLine + 1;
    dc.SetPen(wxPen(ThemeColours::Current().separator));
    dc.DrawLine(rect.x, lineTop, rect.GetRight() + 1, lineTop);
    if (!firstInRow) {
        dc.DrawLine(rect.x, rect.y + 1, rect.x, lineTop - 1);
    }
}

void CCJReBar::OnSize(wxSizeEvent& event) {
    Layout();
    event.Skip();
}

void CCJReBar::OnChildSize(wxSizeEvent& event) {
    event.Skip();
    Band* band = FindBand(event.GetEventObject());
    // A stretched child is given more than it asked for. Taking that size as its wish would
    // inflate the band's natural width and with it the rebar's best size.
    if (band == nullptr || event.GetSize() == band->childRect.GetSize()) {
        return;
    }
    // Resized by its owner, not by the last layout: take the new size as the child's wish.
    band->childSize = event.GetSize();
    RequestLayout();
}

void CCJReBar::OnChildShow(wxShowEvent& event) {
    event.Skip();
    if (FindBand(event.GetEventObject()) != nullptr) {
        RequestLayout();
    }
}

void CCJReBar::OnChildDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    // The destroy event also travels up from windows inside a child; those match no band and are
    // ignored.
    const wxObject* gone = event.GetEventObject();
    const auto found = std::find_if(m_bands.begin(), m_bands.end(),
                                    [gone](const Band& band) { return band.child == gone; });
    if (found == m_bands.end()) {
        return;
    }
    // Erased before the layout, which would otherwise place the dying child.
    m_bands.erase(found);
    RequestLayout();
    m_accessible->Changed();
}
