#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

class CFavoriteFolderView;
class wxButton;
class wxTextCtrl;

// The "添加到收藏夹" dialog: the shortcut's name (the page's title, or its URL when the title
// is empty) and the folder of the favourites to put it in. OK writes the shortcut; Cancel
// writes nothing.
class CAddFavoriteDlg : public wxDialog {
  public:
    enum { IDC_NAME = 1201, IDC_FOLDERS, IDC_NEW_FOLDER };

    // Asked before an existing shortcut is replaced, with the text to show; true replaces.
    using Confirm = std::function<bool(const wxString& question)>;
    // Asked for the name of a new folder; "" when the user gives none.
    using AskName = std::function<wxString()>;

    CAddFavoriteDlg(wxWindow* parent, std::string folder, const std::string& title,
                    std::string url);

    void SetConfirmReplace(Confirm confirm) { confirmReplace = std::move(confirm); }
    void SetAskFolderName(AskName ask) { askFolderName = std::move(ask); }

    // Writes the shortcut into the chosen folder; false, having said why, when it was not.
    bool Apply();
    // Makes a new folder in the chosen one and chooses it.
    bool AddFolder();

    wxTextCtrl* GetNameEdit() const { return name; }
    CFavoriteFolderView* GetFolderView() const { return folders; }
    // The file written by the last successful Apply.
    const std::string& WrittenPath() const { return written; }

  private:
    void OnOK(wxCommandEvent& event);
    void OnNewFolder(wxCommandEvent& event);
    void OnNameChanged(wxCommandEvent& event);

    const std::string url;
    wxTextCtrl* name = nullptr;
    CFavoriteFolderView* folders = nullptr;
    wxButton* ok = nullptr;
    Confirm confirmReplace;
    AskName askFolderName;
    std::string written;
};
