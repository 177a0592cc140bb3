#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

// A kit control that can sit in a rebar band and paint the band's background behind itself,
// so that the band looks like one surface.
class CBandChild {
  public:
    virtual void SetBandBackground(const wxBitmap& bitmap) = 0;

  protected:
    ~CBandChild() = default;
};

// Fills `area` of `window` with `bitmap` tiled from the origin of the band container the
// window sits in (its parent when that is a rebar), so that neighbouring windows' tiles meet.
// A null bitmap gives the theme's plain background.
void PaintBandBackground(wxDC& dc, const wxWindow& window, const wxBitmap& bitmap,
                         const wxRect& area);

// The picture `texture` drawn in the theme: its light and shade laid over `ground`, so that a
// texture made for one ground serves any theme, light or dark.
wxBitmap ShadeOnto(const wxBitmap& texture, const wxColour& ground);
