/*
 * Paints tiled backgrounds that line up across neighbouring windows, and recolours a texture for
 * the theme. The two functions share no state; a bitmap from ShadeOnto can be handed to
 * PaintBandBackground.
 */
#include "kit/BandBackground.h"

#include <wx/image.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/CCJReBar.h"
#include "kit/ThemeColours.h"

namespace {

// The first tile edge at or before `start` for tiles of `size` laid from `origin`.
int FirstTile(int start, int origin, int size) {
    // The second modulo keeps the phase positive when start lies before origin: start 0, origin 10
    // and size 16 give -10, then 6, so the tile begins at -6.
    const int phase = ((start - origin) % size + size) % size;
    return start - phase;
}

}  // namespace

void PaintBandBackground(wxDC& dc, const wxWindow& window, const wxBitmap& bitmap,
                         const wxRect& area) {
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ThemeColours::Current().ground));
        dc.DrawRectangle(area);
        return;
    }
    const bool inBand = dynamic_cast<const CCJReBar*>(window.GetParent()) != nullptr;
    // The parent's origin in this window's coordinates. For a child at x 40 and tiles of 16, the
    // first tile starts at -8, which is 32 in the parent, a multiple of 16.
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

wxBitmap ShadeOnto(const wxBitmap& texture, const wxColour& ground) {
    if (!texture.IsOk()) {
        return texture;
    }
    wxImage image = texture.ConvertToImage();
    unsigned char* const data = image.GetData();
    const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    if (data == nullptr || pixels == 0) {
        return texture;
    }
    // Holds sums per channel; the division by the pixel count comes at use.
    std::array<double, 3> mean{};
    for (size_t index = 0; index < 3 * pixels; ++index) {
        mean[index % 3] += data[index];
    }
    const std::array<int, 3> base = {ground.Red(), ground.Green(), ground.Blue()};
    for (size_t index = 0; index < 3 * pixels; ++index) {
        const int channel = static_cast<int>(index % 3);
        // A value of 120 with a mean of 100 over a ground of 30 becomes 50.
        const double shade = data[index] - mean[channel] / static_cast<double>(pixels);
        data[index] = static_cast<unsigned char>(
            std::clamp(static_cast<int>(std::lround(base[channel] + shade)), 0, 255));
    }
    return wxBitmap(image);
}
