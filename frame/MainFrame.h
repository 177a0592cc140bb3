#pragma once

#include <wx/bitmap.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/PageHost.h"
#include "platform/ClosedPages.h"
#include "platform/RendezvousListener.h"
#include "platform/SessionStore.h"
#include "res/ResourceIds.h"

class CAddressBox;
class CCJFlatTabCtrl;
class CCJMenuBar;
class CCJReBar;
class CCJStatusBar;
class CCJToolBar;
class CContainerView;
class CIEView;
class CTabrinoDoc;
class CView;
class CViewManView;
class CZtSystemTray;
class DownloadsWindow;
class FullScreen;
class HandOffReceiver;
class HistoryWindow;
class LowMemoryMonitor;
class PlacementTracker;
class TabController;
class TabMenu;
class wxAnimationCtrl;
class wxFileDialog;
class wxMenu;
class wxFindDialogEvent;
class wxFindReplaceDialog;
class wxInfoBarGeneric;
class wxNotifyEvent;

namespace browser {
class PermissionStore;
}
namespace platform {
struct KeyStroke;
class UrlHistory;
}  // namespace platform

// The application's one top-level window: bars, page container, title rule, tabs. Its pages
// see it only as their PageHost.
class CMainFrame : public wxFrame, public PageHost, public platform::RendezvousHandler {
    wxDECLARE_DYNAMIC_CLASS(CMainFrame);

  public:
    static constexpr const char* kWindowClass = res::kMainWindowClass;

    // Reads the frame's settings; the window is made by LoadFrame.
    CMainFrame();
    ~CMainFrame() override;

    // Makes the window, its view of the given class, and every bar. False when a step that
    // the window cannot do without failed.
    bool LoadFrame(CTabrinoDoc* document, wxClassInfo* viewClass);
    // Opens the first page, once the frame and the document are set up.
    void InitialUpdateFrame();

    CIEView* GetActivePage() const;

    // What the window shows for the active page.
    void SetPageTitle(const std::string& text) override;
    void SetZoomCode(int code) override { zoomCode = code; }
    void SetBackEnabled(bool enabled) override { backEnabled = enabled; }
    void SetForwardEnabled(bool enabled) override { forwardEnabled = enabled; }
    void SetAddressText(const std::string& text) override;
    void SetTabTextByPage(CView* page, const std::string& text) override;
    void SetMessageText(const std::string& text) override;
    // A message about the active page and the document it shows.
    void SetPageMessage(const std::string& text) override;
    platform::UrlHistory* GetHistory() const override { return history.get(); }
    void PageChanged(const CIEView& page) override;

    void LoadPlacement();
    void SavePlacement();

    // Offers the pages of earlier runs that ended without closing their window, if any;
    // called once the first page has started. reuseFirstPage: the first restored page may
    // take the place of the start page.
    void OfferRestore(bool reuseFirstPage);
    bool CanReopenClosedPage() const { return !closedPages.Empty(); }
    void ReopenClosedPage();

    CIEView* OnOpenPage() override;
    CIEView* OpenInBackground(const std::string& url) override;
    void ShowPageSource(CIEView& page) override;
    void DropEmptyPage(CIEView& page) override;
    // Asks whether a page may send a form's data again, one question at a time, once the
    // engine's call has returned.
    void ConfirmResubmit(CIEView& page, std::function<void(bool resend)> answer) override;
    browser::PermissionStore* GetPermissions() const override;
    void BringToFront(CIEView& page) override;
    // True when a page was closed and others remain; false when the only page was replaced.
    bool CloseCurrentPage();
    void CloseAllPages();
    // Closes the user asked for: the page's document is asked first, and the page goes by
    // the rules above only once it agrees. All pages: one after the other, until one stays.
    void AskToClosePage(int index);
    void AskToCloseCurrentPage();
    void AskToCloseAllPages();
    void PageCloseAnswered(CIEView& page, bool mayClose) override;
    void PageAsksToStay(CIEView& page) override;

    // What a later start asks of this window.
    bool IsIconic() override;
    void ShowWindow() override;
    void SetForeground(const std::string& startupToken) override;
    // Opens the record's URL in a new page; always true.
    bool OnCopyData(const platform::CopyDataRecord& record) override;

    // The desktop is short of memory (its warning's level): the least recently used hidden
    // pages give theirs back.
    void OnLowMemory(int level);

    // The frame's parts and state, for the code that lays out or looks at the window.
    CViewManView* GetPageManager() const;
    CCJFlatTabCtrl* GetTabStrip() const { return tabStrip; }
    CCJStatusBar* GetStatusPanes() const { return statusBar; }
    CCJReBar* GetReBar() const { return reBar; }
    CAddressBox* GetAddressBox() const { return addressBar; }
    wxAnimationCtrl* GetAnimation() const { return animation; }
    const wxBitmap& GetBandBitmap() const { return bandBitmap; }
    bool ShowsPageTitle() const { return showTitle; }
    bool ActivatesNewPages() const { return activeNewWindow; }
    int GetZoomCode() const { return zoomCode; }
    bool IsBackEnabled() const { return backEnabled; }
    bool IsForwardEnabled() const { return forwardEnabled; }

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
    // The bands' picture as drawn: the built-in one in the theme's colours, the user's as it is.
    wxBitmap BandPicture() const;
    void OnThemeChanged(wxCommandEvent& event);

    bool TranslateAccelerator(const platform::KeyStroke& key);
    void OnButtonReleased(int button, int screenX, int screenY);
    // The pointer's back and forward buttons, anywhere over the window; true when used.
    bool OnButtonPressed(int button);

    void OnSize(wxSizeEvent& event);
    // Minimised to the notification area.
    void HideWhenMinimised();
    void OnClose(wxCloseEvent& event);
    void OnNotify(wxNotifyEvent& event);
    void FitTabStrip();
    // Where the bars and panes are, for tests that look at the window.
    void LogLayout() const;
    // Logs the layout once the events in hand are handled: hundreds of tabs renamed at once
    // give one entry, not one each.
    void QueueLayoutLog();

    // Commands.
    void BindCommands();
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnPageCommand(wxCommandEvent& event);
    void OnToolbarDropDown(wxCommandEvent& event);
    // Where a drop-down of a toolbar button opens: its left edge, one pixel below it.
    bool DropDownPoint(int command, wxPoint& point) const;

    // Session.
    void BindSessionCommands();
    std::unique_ptr<platform::SessionStore> MakeSessionStore();
    // The session file could not be written (false), or could again.
    void OnSessionWriteOutcome(bool written);
    // Some page came back from a session and has not been shown yet.
    bool AnyPageWaiting() const;
    platform::Session CurrentSession() const;
    // Hands the pages to the session file; now: written without waiting for the interval.
    // Otherwise the pages are read (their back/forward lists from the engine) at most once an
    // interval, the changes meanwhile taken together at its end.
    void StoreSession(bool now);
    void RememberClosedPage(const CIEView& page);
    void OnRestoreAnswer(bool restore);
    void LogRestoreOffer() const;
    void RestorePages(const platform::Session& restored);

    // Downloads.
    void BindDownloadCommands();
    void UnbindDownloads();
    void ShowDownloads();
    void OnDownloadChange(int id);
    void ChooseDownloadPath(int id, const std::string& folder, const std::string& name,
                            const std::function<void(std::optional<std::string>)>& answer);
    // What the message pane shows for a text: the running downloads in place of the idle text.
    std::string MessageWithDownloads(const std::string& text) const;
    // Whether the user lets the program end while downloads run; true when none does.
    bool MayQuitWithDownloads();

    // Sending a form's data again.
    void AskResubmitQuestions();
    // Only a window on screen can ask; a hidden or ending one refuses.
    bool MayAskResubmit() const;
    bool AskResubmit(long long page);

    // Memory.
    void WatchMemory();

    // History.
    void BindHistoryCommands();

    // Favourites.
    void BindFavoriteCommands();
    void ShowFavoritesDropDown();
    void ListFavoritesInMenuBar();
    // The favourites read afresh, appended to the menu after its first ownItems items; their
    // commands' table is this menu's from now on. False when there is no favourites folder.
    bool ListFavorites(wxMenu& menu, std::size_t ownItems);
    void OnFavoriteItem(wxCommandEvent& event);
    void OnFavorites(wxCommandEvent& event);
    void OnAddFavorite(wxCommandEvent& event);
    void OnOrganizeFavorites(wxCommandEvent& event);
    void OnImportExportFavorites(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnZoomStep(wxCommandEvent& event);
    void OnFocusAddress(wxCommandEvent& event);
    // F6 and Shift+F6: the keyboard goes round the page, its site's question, the address box,
    // the toolbar, the tab strip and the restore offer, the ones on screen.
    void OnSwitchPane(wxCommandEvent& event);
    void OnSelectTab(wxCommandEvent& event);
    // True when the browser table's key was used; Esc is used only while the page loads.
    bool TranslateBrowserKey(const platform::KeyStroke& key);
    // A text field of a dialog the active page's engine shows over the page has the keyboard.
    bool IsTypingInPageDialog() const;
    // Tab or Shift+Tab in such a dialog: true when it moved the keyboard round the dialog.
    bool MoveInPageDialog(const platform::KeyStroke& key);
    void SelectPage(int index);
    void MoveTab(int from, int to);
    void ShowActivePage();
    void OnSaveAs(wxCommandEvent& event);
    void OnNewWindow(wxCommandEvent& event);
    // A new page at the start page, as the user asks for one.
    void OpenPageForUser();
    void OnClosePage(wxCommandEvent& event);
    void OnCloseAllPages(wxCommandEvent& event);
    void OnPageCloseAnswer(long long serial, bool mayClose);
    int IndexOfPage(long long serial) const;
    void ClosePageAt(int index);
    // Whatever waited on a page's answer goes on without it once the page has gone.
    void PageClosed(long long serial);
    void CallOffWindowClose();
    // Starts asking the pages in turn whether the window may close; true once they all did.
    bool PagesAgreeToCloseWindow();
    void AskNextPageForWindow();
    void OnSetDefaultBrowser(wxCommandEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    void OnFindAgain(wxCommandEvent& event);
    void FindInActivePage(const wxString& words, int flags);
    void ForgetPageMessageOnLeaving(const std::string& shownAddress);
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

    // The windows are owned by their parents.
    CCJStatusBar* statusBar = nullptr;
    CCJToolBar* toolBar = nullptr;
    wxAnimationCtrl* animation = nullptr;
    CAddressBox* addressBar = nullptr;
    CCJFlatTabCtrl* tabStrip = nullptr;
    CCJReBar* reBar = nullptr;
    CCJMenuBar* menuBar = nullptr;
    CContainerView* container = nullptr;

    bool activeNewWindow = true;
    bool showTitle = true;
    bool backEnabled = false;
    bool forwardEnabled = false;
    std::string mainTitle;
    int zoomCode = 21;
    // The URLs behind the favourites menu's commands, by command index.
    std::vector<std::string> favoriteUrls;
    wxBitmap bandBitmap;
    bool bandFollowsTheme = false;
    bool layoutLogQueued = false;

    std::unique_ptr<TabController> tabs;
    std::unique_ptr<TabMenu> tabMenu;
    std::unique_ptr<FullScreen> fullScreen;
    std::unique_ptr<CZtSystemTray> tray;
    std::unique_ptr<PlacementTracker> placement;
    std::unique_ptr<HandOffReceiver> handOff;
    std::unique_ptr<LowMemoryMonitor> memoryMonitor;
    std::unique_ptr<platform::UrlHistory> history;
    std::unique_ptr<browser::PermissionStore> permissions;
    wxFindReplaceDialog* findDialog = nullptr;
    std::unique_ptr<wxFindReplaceData> findData;

    std::unique_ptr<platform::SessionStore> session;
    platform::ClosedPages closedPages;
    std::vector<platform::Orphan> orphans;
    bool reuseFirstPage = false;
    wxInfoBarGeneric* restoreBar = nullptr;
    wxTimer sessionTimer;
    bool sessionChanged = false;

    HistoryWindow* historyWindow = nullptr;

    DownloadsWindow* downloadsWindow = nullptr;
    // Made once and kept: the toolkit's chooser, destroyed while it still reads its folder (a
    // quick Esc), is written to by that read when it ends.
    wxFileDialog* downloadDialog = nullptr;
    int downloadsToken = 0;
    std::size_t downloadsRunning = 0;
    // The downloads the downloads window has come up for.
    std::set<int> downloadsPresented;
    std::string messageText;

    // Pages still to agree before the window may close, the one asked now first; pages asked
    // to close their tab; the page "close all" asks now (0: none).
    std::deque<long long> windowCloseAsks;
    std::set<long long> tabCloseAsks;
    long long closeAllAsks = 0;
    bool pagesAgreedToClose = false;

    struct ResubmitQuestion {
        long long page = 0;
        std::function<void(bool resend)> answer;
    };
    std::deque<ResubmitQuestion> resubmitQuestions;

    // The message pane shows a word about this page at this address: what a search did not
    // find, a pop-up window refused.
    struct PageMessage {
        long long page = 0;
        std::string url;
    };
    std::optional<PageMessage> pageMessage;
};
