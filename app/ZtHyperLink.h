#pragma once

#include <wx/control.h>
#include <wx/cursor.h>

#include <functional>

// A static text that acts as a link: it draws its text in link colours, shows a hand cursor
// and a tooltip with its target, and has the desktop open the target when it is clicked or
// when the space bar is pressed.
class CZtHyperLink : public wxControl {
    wxDECLARE_CLASS(CZtHyperLink);

  public:
    // Style flags.
    static constexpr unsigned long LINK_UNDERLINE = 0x01;
    static constexpr unsigned long LINK_HOVER_COLOUR = 0x02;
    static constexpr unsigned long LINK_FIT_TEXT = 0x04;
    static constexpr unsigned long LINK_OPEN_ON_PRESS = 0x08;
    static constexpr unsigned long LINK_FOCUS_ON_PRESS = 0x10;
    static constexpr unsigned long LINK_NO_HAND_CURSOR = 0x20;
    static constexpr unsigned long LINK_NO_FOCUS_COLOUR = 0x40;
    static constexpr unsigned long kDefaultStyle =
        LINK_UNDERLINE | LINK_FIT_TEXT | LINK_FOCUS_ON_PRESS;

    // Opens a target; says whether that worked.
    using Opener = std::function<bool(const wxString& target)>;

    // Shared by every link.
    static wxColour LinkColour() { return {0, 0, 255}; }
    static wxColour FocusColour() { return {0, 128, 128}; }
    static wxColour VisitedColour() { return {128, 0, 128}; }
    static wxColour HoverColour() { return {255, 0, 0}; }

    // No window yet: Create or Attach makes it.
    CZtHyperLink();
    ~CZtHyperLink() override;

    // The window alignment flags wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT and
    // wxALIGN_CENTRE_VERTICAL in style place the text, as in a static.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR("ZtHyperLink"));
    // Takes the place of an existing static: its parent, id, rectangle, text, font, alignment
    // and place in the tab order. The static is destroyed. False when there is none, or when
    // this link has a window already.
    bool Attach(wxWindow* existing);

    void SetTarget(const wxString& newTarget);
    const wxString& GetTarget() const { return target; }
    // False, changing nothing, when a flag is both removed and added. applyNow updates the
    // font, size and colour of an existing window at once.
    bool ChangeStyle(unsigned long remove, unsigned long add, bool applyNow = true);
    unsigned long GetLinkStyle() const { return linkStyle; }

    void OpenTarget();
    // Resizes the window around its text when LINK_FIT_TEXT is set.
    void FitToText();
    void ApplyFont(const wxFont& font);
    // The desktop's default handler unless replaced; null restores it.
    void SetOpener(Opener newOpener);

    static void LoadHandCursor();
    static const wxCursor& HandCursor() { return handCursor; }

    bool IsVisited() const { return visited; }
    bool HasFocusFlag() const { return focused; }
    bool IsHovering() const { return hovering; }
    // The colour the text is drawn in now.
    wxColour CurrentTextColour() const;

    // Reachable by a click, not by Tab, like a static.
    bool AcceptsFocusFromKeyboard() const override { return false; }

  protected:
    wxSize DoGetBestClientSize() const override;

  private:
    bool CreateLinkWindow(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    // What binding a static does: target and text fill each other, the underline font, the
    // fit, the cursor and the tooltip.
    void TakeOverWindow();
    wxFont FontForStyle(const wxFont& base) const;

    void OnPaint(wxPaintEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    static wxCursor handCursor;

    bool focused = false;
    bool hovering = false;  // the link holds the mouse capture meanwhile
    bool visited = false;   // set by a successful open, never cleared
    unsigned long linkStyle = kDefaultStyle;
    wxString target;
    Opener opener;
};
