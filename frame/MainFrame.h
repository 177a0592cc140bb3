#pragma once

#include <wx/bitmap.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/RendezvousListener.h"
#include "res/ResourceIds.h"

class CCJFlatTabCtrl;
class CCJMenuBar;
class CCJReBar;
class CCJStatusBar;
class CCJToolBar;
class CContainerView;
class CIEView;
class CTabrinoDoc;
class CView;
class CZtSystemTray;
class HandOffReceiver;
class PlacementTracker;
class wxAnimationCtrl;
class CAddressBox;
class wxFindDialogEvent;
class wxFindReplaceDialog;
class wxNotifyEvent;

namespace platform {
struct KeyStroke;
class UrlHistory;
}  // namespace platform

// The application's one top-level window: bars, page container, title rule, tabs.
class CMainFrame : public wxFrame, public platform::RendezvousHandler {
    wxDECLARE_DYNAMIC_CLASS(CMainFrame);

  public:
    static constexpr const char* kWindowClass = res::kMainWindowClass;

    // Reads the frame's settings; the window is made by LoadFrame.
    CMainFrame();
    ~CMainFrame() override;

    // Makes the window, its view of the given class, and every bar. False when a step that
    // the window cannot do without failed.
    bool LoadFrame(CTabrinoDoc* document, wxClassInfo* viewClass);
    // Runs the view's initial update, once the frame and the document are set up.
    void InitialUpdateFrame();

    CContainerView* GetContainer() const { return container; }
    CIEView* GetActivePage() const;
    CView* GetActiveView() const { return activeView; }
    void SetActiveView(CView* view, bool notify);

    void SetPageTitle(const std::string& text);
    void SetZoomCode(int code) { zoomCode = code; }
    void SetBackEnabled(bool enabled) { backEnabled = enabled; }
    void SetForwardEnabled(bool enabled) { forwardEnabled = enabled; }
    void SetAddressText(const std::string& text);
    void SetTabTextByPage(CView* page, const std::string& text);
    void SetMessageText(const std::string& text);
    // The addresses typed and pages visited, behind the address box's suggestions; null
    // when no history could be kept.
    platform::UrlHistory* GetHistory() const { return history.get(); }

    void LoadPlacement();
    void SavePlacement();

    // The one way every new page is made; null when none could be made.
    CIEView* OnOpenPage();
    // True when a page was closed and others remain; false when the only page was replaced.
    bool CloseCurrentPage();
    void CloseAllPages();

    // What a later start asks of this window.
    bool IsIconic() override;
    void ShowWindow() override;
    void SetForeground(const std::string& startupToken) override;
    // Opens the record's URL in a new page; always true.
    bool OnCopyData(const platform::CopyDataRecord& record) override;

    // Members in their declaration order; the windows are owned by their parents.
    CCJStatusBar* statusBar = nullptr;
    CCJToolBar* toolBar = nullptr;
    wxAnimationCtrl* animation = nullptr;
    CAddressBox* addressBar = nullptr;
    CCJFlatTabCtrl* tabStrip = nullptr;
    CCJReBar* reBar = nullptr;
    bool activeNewWindow = true;
    bool showTitle = true;
    bool backEnabled = false;
    bool forwardEnabled = false;
    std::string mainTitle;
    std::unique_ptr<CZtSystemTray> tray;
    int zoomCode = 21;
    std::vector<std::string> favoriteUrls;
    CCJMenuBar* menuBar = nullptr;
    wxBitmap bandBitmap;

  private:
    bool OnCreate(CTabrinoDoc* document, wxClassInfo* viewClass);
    bool CreateView(CTabrinoDoc* document, wxClassInfo* viewClass);
    bool CreateMenuBar();
    bool CreateToolBar();
    bool CreateStatusBarPanes();
    bool CreateAddressBar();
    bool InitAutoComplete();
    void CreateAnimation();
    bool CreateReBar();
    void CreateTabStrip();
    void LayOutBars();

    bool TranslateAccelerator(const platform::KeyStroke& key);
    void OnButtonReleased(int button, int screenX, int screenY);

    void OnSize(wxSizeEvent& event);
    // Minimised to the notification area.
    void HideWhenMinimised();
    void OnClose(wxCloseEvent& event);
    void OnNotify(wxNotifyEvent& event);
    void FitTabStrip();
    // Where the bars and panes are, for tests that look at the window.
    void LogLayout() const;

    // Commands.
    void BindCommands();
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnPageCommand(wxCommandEvent& event);
    void OnToolbarDropDown(wxCommandEvent& event);
    // Where a drop-down of a toolbar button opens: its left edge, one pixel below it.
    bool DropDownPoint(int command, wxPoint& point) const;

    // Favourites.
    void BindFavoriteCommands();
    void ShowFavoritesDropDown();
    void OnFavoriteItem(wxCommandEvent& event);
    void OnFavorites(wxCommandEvent& event);
    void OnAddFavorite(wxCommandEvent& event);
    void OnOrganizeFavorites(wxCommandEvent& event);
    void OnImportExportFavorites(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnNewWindow(wxCommandEvent& event);
    void OnClosePage(wxCommandEvent& event);
    void OnCloseAllPages(wxCommandEvent& event);
    void OnSetDefaultBrowser(wxCommandEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    void OnViewToolbar(wxCommandEvent& event);
    void OnViewStatusBar(wxCommandEvent& event);
    void OnViewAddressBar(wxCommandEvent& event);
    void OnViewPageTitle(wxCommandEvent& event);
    void OnActivateNewWindow(wxCommandEvent& event);
    void OnViewSource(wxCommandEvent& event);
    void OnInternetOptions(wxCommandEvent& event);
    void OnShowMainWindow(wxCommandEvent& event);
    void OnAddressEnter(wxCommandEvent& event);
    void OnAddressSelect(wxCommandEvent& event);
    bool AddressBoxHasFocus() const;
    void LoadInActivePage(const wxString& text);

    CContainerView* container = nullptr;
    CView* activeView = nullptr;
    std::unique_ptr<PlacementTracker> placement;
    std::unique_ptr<HandOffReceiver> handOff;
    std::unique_ptr<platform::UrlHistory> history;
    wxFindReplaceDialog* findDialog = nullptr;
    std::unique_ptr<wxFindReplaceData> findData;

    wxDECLARE_EVENT_TABLE();
};
