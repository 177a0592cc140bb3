#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

#include "browser/BrowserSettings.h"

namespace browser {
class PermissionStore;
}

class wxButton;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// What the options dialog's clearing buttons do; the frame connects them to the URL history
// and to the engine's website data. A missing action leaves its button disabled.
struct InternetOptionsActions {
    std::function<void()> clearHistory;
    std::function<void()> deleteCookies;
    std::function<void()> deleteTemporaryFiles;
    // The answers remembered for sites, listed for removal; null: none are kept.
    browser::PermissionStore* permissions = nullptr;
};

// The "Internet选项" dialog: the web control's start page and search page, and clearing the
// browsing history, cookies and cached files. OK saves the pages.
class CInternetOptionsDlg : public wxDialog {
  public:
    enum {
        IDC_START_PAGE = 1101,
        IDC_USE_CURRENT_PAGE,
        IDC_USE_DEFAULT_PAGE,
        IDC_SEARCH_PAGE,
        IDC_CLEAR_HISTORY,
        IDC_DELETE_COOKIES,
        IDC_DELETE_TEMPORARY_FILES,
        IDC_SITE_PERMISSIONS,
        IDC_FORGET_PERMISSION,
    };

    // currentUrl: what "使用当前页" takes; empty disables it.
    CInternetOptionsDlg(wxWindow* parent, std::string currentUrl, InternetOptionsActions actions,
                        std::string settingsPath = browser::BrowserSettings::DefaultPath());

    // Saves the two pages, an empty one as its default. False, with the reason shown in the
    // dialog, when they cannot be saved.
    bool Apply();

    wxTextCtrl* GetStartPageEdit() const { return startPage; }
    wxTextCtrl* GetSearchPageEdit() const { return searchPage; }
    wxListBox* GetSitePermissionsList() const { return sitePermissions; }
    // The line that reports what a button did or why saving failed.
    wxString GetNote() const;

  private:
    wxSizer* MakeStartPageBox();
    wxSizer* MakeSearchPageBox();
    wxSizer* MakeHistoryBox();
    wxSizer* MakePermissionsBox();
    void ListPermissions();
    wxSizer* MakeButtons();
    wxButton* MakeActionButton(wxWindow* parent, int id, const wxString& label,
                               const std::function<void()>& action);
    void RunAction(const std::function<void()>& action, const wxString& done);

    void OnUseCurrentPage(wxCommandEvent& event);
    void OnUseDefaultPage(wxCommandEvent& event);
    void OnClearHistory(wxCommandEvent& event);
    void OnDeleteCookies(wxCommandEvent& event);
    void OnDeleteTemporaryFiles(wxCommandEvent& event);
    void OnForgetPermission(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    const std::string currentUrl;
    const InternetOptionsActions actions;
    const std::string settingsPath;
    wxTextCtrl* startPage = nullptr;
    wxTextCtrl* searchPage = nullptr;
    wxStaticText* note = nullptr;
    wxListBox* sitePermissions = nullptr;
    wxButton* forgetPermission = nullptr;
};

// Runs the dialog modally; true when the user saved new settings.
bool ShowInternetOptions(wxWindow* parent, const std::string& currentUrl,
                         InternetOptionsActions actions);
