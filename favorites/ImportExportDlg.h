#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "favorites/BookmarkTree.h"
#include "favorites/BrowserProfiles.h"

class wxListBox;
class wxRadioButton;

// "导入和导出收藏夹": imports the bookmarks of a browser profile found on this machine or of a
// bookmarks file into a new folder of the favourites folder, or exports the favourites to a
// bookmarks file. Long imports show their progress and can be cancelled.
class CImportExportDlg : public wxDialog {
  public:
    enum { IDC_FROM_BROWSER = 1401, IDC_PROFILES, IDC_FROM_FILE, IDC_TO_FILE };

    CImportExportDlg(wxWindow* parent, std::string favoritesFolder);

  private:
    struct Found {
        favorites::BrowserProfile profile;
        favorites::BookmarkReading reading;
    };

    void OnNext(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    bool ImportFromBrowser();
    bool ImportFromFile();
    bool ExportToFile();
    bool Import(const favorites::BookmarkReading& reading, const std::string& source);
    void Tell(const std::string& title, const std::string& text, long icon);

    std::string folder;
    std::vector<Found> found;
    wxRadioButton* fromBrowser = nullptr;
    wxRadioButton* fromFile = nullptr;
    wxRadioButton* toFile = nullptr;
    wxListBox* profiles = nullptr;
};
