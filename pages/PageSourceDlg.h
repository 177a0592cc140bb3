#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

namespace browser {
class BrowserControl;
}

// A modeless window that shows the HTML source of a page's document. Esc and the close box
// destroy it; the windows still open go with their owner, the main window.
class CPageSourceDlg : public wxDialog {
  public:
    // Created hidden, with the template's layout.
    explicit CPageSourceDlg(wxWindow* owner);

    // What the view-source command does: a new window, filled from the control, shown.
    static CPageSourceDlg* Open(wxWindow* owner, browser::BrowserControl* control);

    // Asks the control for its document's source and shows it once it arrives. A null
    // control or one without a document leaves the edit empty.
    void ShowSource(browser::BrowserControl* control);

    wxTextCtrl* GetEdit() const { return edit; }

  private:
    void CascadeFromOthers();
    void BuildFromTemplate();
    void SetSource(const std::string& source);
    void FitEdit();

    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* edit = nullptr;
    // The client size the template gives; size events of that size come from the first
    // layout, not from the user.
    wxSize templateClientSize;
    bool editFillsWindow = false;
};
