#pragma once

#include <wx/dialog.h>

class CZtHyperLink;

// The modal About box: the program's icon, name and version, and the rights-holder line whose
// second half is a link that writes a mail to the maker.
class CAboutDlg : public wxDialog {
  public:
    explicit CAboutDlg(wxWindow* parent);

    // The rights-holder link once the dialog has initialised, else null.
    CZtHyperLink* GetLink() const { return link; }

  private:
    void BuildFromTemplate();
    // Turns the template's static 1001 into the link.
    void DoDataExchange();
    void OnInitDialog(wxInitDialogEvent& event);

    CZtHyperLink* link = nullptr;
};

// Runs a new About box modally: each showing starts with an unvisited link.
void ShowAboutBox(wxWindow* parent);
