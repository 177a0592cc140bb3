/*
 * Drives the fields of a wxStatusBar from a list of panes with an id, a style and a width.
 * Defining or changing panes and resizing the bar share one step that turns the list into pixel
 * widths for the base class. The Caps Lock text is read from the keyboard at each UI update, not
 * on key events. Text changes are passed on to the accessible object once it exists.
 */
#include "kit/CCJStatusBar.h"

#include <wx/dc.h>
#include <wx/utils.h>

#include <algorithm>
#include <numeric>

#include "kit/KitWindowId.h"
#include "kit/StatusBarAccessible.h"
#include "kit/ThemeColours.h"

namespace {

constexpr int kPlainPaneWidth = 100;
constexpr int kIndicatorPadding = 12;
const wxString kCapsLockText = wxString::FromUTF8("大写");

}  // namespace

CCJStatusBar::CCJStatusBar() = default;

CCJStatusBar::~CCJStatusBar() = default;

bool CCJStatusBar::Create(wxWindow* parent, wxWindowID id) {
    // No size grip: GTK 3 windows are resized at their edges.
    if (!wxStatusBar::Create(parent, CreationId(id),
                             wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    SetId(id);
    Bind(wxEVT_SIZE, &CCJStatusBar::OnSize, this);
    m_accessible = std::make_unique<CStatusBarAccessible>(*this);
    return true;
}

bool CCJStatusBar::SetIndicators(const std::vector<int>& ids) {
    if (ids.empty()) {
        return false;
    }
    m_panes.clear();
    for (const int id : ids) {
        Pane pane{id, 0, kPlainPaneWidth};
        if (m_panes.empty()) {
            // Pane 0 starts at width 0 and lives on spare room: on a 500 pixel bar beside panes of
            // 40 and 100 it gets 360.
            pane = {id, SBPS_STRETCH, 0};
        } else if (id == kCapsLockId) {
            pane.width = GetTextExtent(kCapsLockText).x + kIndicatorPadding;
        }
        m_panes.push_back(pane);
    }
    // SetStatusWidths expects as many widths as there are fields, so the count comes first.
    SetFieldsCount(GetPaneCount());
    ApplyWidths();
    for (int index = 0; index < GetPaneCount(); ++index) {
        SetStatusText(IndicatorText(m_panes[index].id), index);
    }
    return true;
}

void CCJStatusBar::SetPaneInfo(int index, int id, long style, int width) {
    if (index < 0 || index >= GetPaneCount()) {
        return;
    }
    // wxStatusBar reads a negative width as a proportion, so none is let in.
    m_panes[index] = {id, style, std::max(width, 0)};
    ApplyWidths();
}

bool CCJStatusBar::GetItemRect(int index, wxRect& rect) const {
    if (index < 0 || index >= GetPaneCount() || !GetFieldRect(index, rect)) {
        return false;
    }
    // A bar not laid out yet has no room for the borders: give an empty pane, not a negative one.
    rect.width = std::max(rect.width, 0);
    rect.height = std::max(rect.height, 0);
    return true;
}

int CCJStatusBar::GetPaneId(int index) const {
    return index >= 0 && index < GetPaneCount() ? m_panes[index].id : -1;
}

int CCJStatusBar::GetPaneCount() const {
    return static_cast<int>(m_panes.size());
}

void CCJStatusBar::UpdateWindowUI(long flags) {
    wxStatusBar::UpdateWindowUI(flags);
    for (int index = 0; index < GetPaneCount(); ++index) {
        if (m_panes[index].id != kCapsLockId) {
            continue;
        }
        const wxString text = IndicatorText(kCapsLockId);
        // Written only on a change, to spare a redraw and a notice to the accessible object at
        // each UI update.
        if (GetStatusText(index) != text) {
            SetStatusText(text, index);
        }
    }
}

void CCJStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
    const ThemeColours& colours = ThemeColours::Current();
    // The base class draws the pane borders with these two pens. Setting them for each field takes
    // up the colours current at that paint.
    m_mediumShadowPen = wxPen(colours.separator);
    m_hilightPen = wxPen(colours.separator);
    dc.SetTextForeground(colours.statusText);
    wxStatusBar::DrawField(dc, i, textHeight);
}

void CCJStatusBar::DoUpdateStatusText(int number) {
    wxStatusBar::DoUpdateStatusText(number);
    if (m_accessible != nullptr) {
        m_accessible->Changed();
    }
}

std::vector<int> CCJStatusBar::PaneWidths(int total) const {
    std::vector<int> widths;
    int stretchSum = 0;
    for (const Pane& pane : m_panes) {
        widths.push_back(pane.width);
        if (pane.style & SBPS_STRETCH) {
            stretchSum += pane.width;
        }
    }
    const int spare = total - std::accumulate(widths.begin(), widths.end(), 0);
    const auto firstStretch = std::find_if(
        m_panes.begin(), m_panes.end(), [](const Pane& pane) { return pane.style & SBPS_STRETCH; });
    if (firstStretch == m_panes.end()) {
        return widths;
    }
    if (spare >= 0) {
        // Spare room goes to the first stretching pane, normally the message pane.
        widths[firstStretch - m_panes.begin()] += spare;
        return widths;
    }
    // Too narrow: the stretching panes give up room in proportion to their widths.
    int shortfall = std::min(-spare, stretchSum);
    for (size_t index = 0; index < m_panes.size() && stretchSum > 0; ++index) {
        if (!(m_panes[index].style & SBPS_STRETCH)) {
            continue;
        }
        // With stretching panes of 200 and 100 and 150 pixels missing, the cuts are 150 * 200 /
        // 300 = 100, then 50 * 100 / 100 = 50. The last pane takes what rounding left over. The
        // product is computed in long long because it can exceed int.
        const int cut =
            static_cast<int>(static_cast<long long>(shortfall) * widths[index] / stretchSum);
        // Has to subtract the width before the cut, as stretchSum still counts it that way.
        stretchSum -= widths[index];
        shortfall -= cut;
        widths[index] -= cut;
    }
    return widths;
}

void CCJStatusBar::ApplyWidths() {
    // Size events can arrive before SetIndicators has defined panes.
    if (m_panes.empty()) {
        return;
    }
    const std::vector<int> widths = PaneWidths(GetClientSize().x);
    SetStatusWidths(GetPaneCount(), widths.data());
}

wxString CCJStatusBar::IndicatorText(int id) const {
    if (id == kCapsLockId && wxGetKeyState(WXK_CAPITAL)) {
        return kCapsLockText;
    }
    return {};
}

void CCJStatusBar::OnSize(wxSizeEvent& event) {
    ApplyWidths();
    event.Skip();
}
