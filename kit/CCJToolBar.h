#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/imaglist.h>

#include <functional>
#include <utility>
#include <vector>

#include "kit/BandBackground.h"
#include "kit/KitEvents.h"

// A flat toolbar drawn on its band's background. A button's body sends wxEVT_MENU with its
// command; the arrow of a drop-down button sends EVT_TBN_DROPDOWN. Enabled and checked states
// come from wxEVT_UPDATE_UI, asked for each button in idle time.
class CCJToolBar : public wxControl, public CBandChild {
  public:
    struct Button {
        int command;  // 0 = separator
        int image;    // -1 = none
    };
    using TextProvider = std::function<std::pair<wxString, wxString>(int command)>;

    CCJToolBar() = default;
    bool CreateEx(wxWindow* parent, wxWindowID id = 0xE800);
    bool LoadToolBar(const std::vector<Button>& buttons);
    // The toolbar keeps copies of the images; the lists may go away afterwards.
    void SetImageList(const wxImageList& images);
    void SetHotImageList(const wxImageList& images);
    void SetSizes(wxSize button, wxSize image);
    bool SetButtonInfo(int index, int command, long style, int image);
    bool GetItemRect(int index, wxRect& rect) const;
    // The drop-down arrow part of a button that has one, in client coordinates.
    bool GetArrowRect(int index, wxRect& rect) const;
    void SetExtendedStyle(long style);
    long GetExtendedStyle() const;
    // Gives each command's status-bar prompt and tooltip.
    void SetTextProvider(TextProvider promptAndTooltip);
    void SetBandBackground(const wxBitmap& bitmap) override;
    int GetButtonCount() const;
    int CommandToIndex(int command) const;
    // The command of the button at index; 0 for a separator or past the end.
    int GetCommandId(int index) const;
    bool IsButtonEnabled(int index) const;
    bool IsButtonChecked(int index) const;

    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;
    // Like any toolbar it never takes the keyboard from the page.
    bool AcceptsFocus() const override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Slot {
        int command = 0;
        int image = -1;
        long style = 0;
        bool enabled = true;
        bool checked = false;
    };
    enum class Part { None, Body, Arrow };
    struct Hit {
        int index = -1;
        Part part = Part::None;
    };

    bool IsButton(int index) const;
    bool HasArrow(const Slot& slot) const;
    int SlotWidth(const Slot& slot) const;
    std::vector<wxRect> SlotRects() const;
    Hit Locate(const wxPoint& point) const;
    wxBitmap ImageFor(const Slot& slot, bool hot) const;
    void ContentChanged();

    void SetHot(int index);
    void PressArrow(int index);
    void SendCommand(int index);

    void OnPaint(wxPaintEvent& event);
    void PaintButton(wxDC& dc, int index, const wxRect& rect);
    void PaintArrow(wxDC& dc, const wxRect& rect, bool enabled, bool down) const;
    void PaintSeparator(wxDC& dc, const wxRect& rect) const;
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    std::vector<Slot> m_slots;
    std::vector<wxBitmap> m_images;
    std::vector<wxBitmap> m_hotImages;
    std::vector<wxBitmap> m_disabledImages;
    wxSize m_buttonSize{23, 22};
    wxSize m_imageSize{16, 15};
    bool m_sizesSet = false;
    long m_extendedStyle = 0;
    TextProvider m_texts;
    wxBitmap m_band;
    int m_hot = -1;
    Hit m_pressed;
};
