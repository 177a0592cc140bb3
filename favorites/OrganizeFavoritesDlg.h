#pragma once

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>

class CFavoriteFolderView;
class wxTreeEvent;

// The "整理收藏夹" dialog: the favourites folder's folders and shortcuts, to create folders,
// rename in place, move to another folder and delete (to the trash). Every change is made on
// disk at once.
class COrganizeFavoritesDlg : public wxDialog {
  public:
    enum { IDC_TREE = 1301, IDC_CREATE_FOLDER, IDC_RENAME, IDC_MOVE, IDC_DELETE };

    // Asked for the folder to move an entry to, from the favourites folder down; nothing when
    // the user cancels.
    using ChooseFolder = std::function<std::optional<std::string>(const std::string& root)>;

    COrganizeFavoritesDlg(wxWindow* parent, std::string folder);

    // Tells the user why a change was not made.
    using Report = std::function<void(const wxString& text)>;

    void SetChooseFolder(ChooseFolder choose) { chooseFolder = std::move(choose); }
    void SetReport(Report report) { complain = std::move(report); }

    // The operations of the buttons, on the selected entry; false, having said why, when
    // nothing changed.
    bool CreateFolder();  // then starts editing its name
    bool RenameSelected(const std::string& newName);
    bool MoveSelected(const std::string& toFolder);
    bool DeleteSelected();

    CFavoriteFolderView* GetTree() const { return tree; }
    bool Select(const std::string& path);

  private:
    void OnCreateFolder(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnMove(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnBeginEdit(wxTreeEvent& event);
    void OnEndEdit(wxTreeEvent& event);
    void OnSelection(wxTreeEvent& event);
    void UpdateButtons();
    void Complain(const std::string& text);

    CFavoriteFolderView* tree = nullptr;
    ChooseFolder chooseFolder;
    Report complain;
};

// A modal chooser of one of the favourites' folders; nothing on Cancel.
std::optional<std::string> ChooseFavoriteFolder(wxWindow* parent, const std::string& root);
