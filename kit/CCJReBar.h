#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

#include "kit/KitEvents.h"

class CReBarAccessible;

// A container of bands in rows. Each band holds one child window, optionally with a gripper
// and a text label to its left, all drawn on the band's background bitmap. Bitmaps are tiled
// from the rebar's origin, so a band's picture stays put when the band moves or grows.
class CCJReBar : public wxPanel {
  public:
    CCJReBar();
    ~CCJReBar() override;
    bool Create(wxWindow* parent, wxWindowID id = 0xE804);
    // The child moves into the rebar. bandStyle: RBBS_* bits.
    bool AddBand(wxWindow* child, const wxString& text, long bandStyle, const wxBitmap& background);
    size_t GetBandCount() const;
    int GetRowCount() const;
    wxRect GetBandRect(size_t index) const;
    wxWindow* GetBandChild(size_t index) const;
    wxString GetBandText(size_t index) const;
    // Where the band's text is drawn; empty for a band without one.
    wxRect GetBandTextRect(size_t index) const;
    // Makes `bitmap` the background of every band.
    void SetBandsBitmap(const wxBitmap& bitmap);

    bool Layout() override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Band {
        wxWindow* child = nullptr;
        wxString text;
        long style = 0;
        wxBitmap background;
        wxSize childSize;  // what the child asked for
        wxRect rect;
        wxRect childRect;  // what the last layout gave the child
    };
    using Row = std::vector<size_t>;  // indexes of the row's bands

    std::vector<Row> Rows() const;
    int HeaderWidth(const Band& band) const;
    wxRect TextRect(const Band& band) const;
    int NaturalWidth(const Band& band) const;
    int RowHeight(const Row& row) const;
    void LayoutRow(const Row& row, int top, int height);
    void PlaceChild(Band& band);
    Band* FindBand(const wxObject* child);
    void WatchChild(wxWindow* child, bool watch);
    void RequestLayout();
    void ApplyBackground(Band& band);

    void OnPaint(wxPaintEvent& event);
    void PaintGripper(wxDC& dc, const Band& band) const;
    void PaintBorders(wxDC& dc, const Band& band, bool firstInRow) const;
    void OnSize(wxSizeEvent& event);
    void OnChildSize(wxSizeEvent& event);
    void OnChildShow(wxShowEvent& event);
    void OnChildDestroy(wxWindowDestroyEvent& event);

    std::vector<Band> m_bands;
    int m_height = 0;
    bool m_inLayout = false;
    bool m_layoutPending = false;
    std::unique_ptr<CReBarAccessible> m_accessible;
};
