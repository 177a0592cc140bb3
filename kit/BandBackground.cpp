#include "kit/BandBackground.h"

#include <wx/settings.h>

#include "kit/CCJReBar.h"

namespace {

// The first tile edge at or before `start` for tiles of `size` laid from `origin`.
int FirstTile(int start, int origin, int size) {
    const int phase = ((start - origin) % size + size) % size;
    return start - phase;
}

}  // namespace

void PaintBandBackground(wxDC& dc, const wxWindow& window, const wxBitmap& bitmap,
                         const wxRect& area) {
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(area);
        return;
    }
    const bool inBand = dynamic_cast<const CCJReBar*>(window.GetParent()) != nullptr;
    const wxPoint origin = inBand ? -window.GetPosition() : wxPoint(0, 0);
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    wxDCClipper clip(dc, area);
    for (int y = FirstTile(area.y, origin.y, h); y < area.GetBottom() + 1; y += h) {
        for (int x = FirstTile(area.x, origin.x, w); x < area.GetRight() + 1; x += w) {
            dc.DrawBitmap(bitmap, x, y);
        }
    }
}
