#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/BrowserControl.h"
#include "browser/DiscardRule.h"
#include "pages/CView.h"
#include "platform/SessionFile.h"

class PagePermissions;

// One browser page: one tab's content. Turns its control's events into updates of its tab
// and, while it is the active page and visible, of the frame.
class CIEView : public CView, public browser::BrowserEvents {
    wxDECLARE_DYNAMIC_CLASS(CIEView);

  public:
    static constexpr const char* kPendingTitle = "请稍候……";

    CIEView();
    ~CIEView() override;

    // While one lives, a page made waits with what a session kept of it instead of going home:
    // it is loaded only when it is first shown.
    class MadeWaiting {
      public:
        explicit MadeWaiting(const platform::SessionPage& kept);
        ~MadeWaiting();
        MadeWaiting(const MadeWaiting&) = delete;
        MadeWaiting& operator=(const MadeWaiting&) = delete;
    };
    // What the session kept of a page still waiting to be shown; null once it has been.
    const platform::SessionPage* GetKept() const { return kept ? &*kept : nullptr; }
    // A waiting page's tab names what it will show.
    void NameTabAfterKept();
    // The page still shows its first document, and nobody has moved it on from there.
    bool IsUntouched() const;

    void NavigateTo(const std::string& url);
    // Brings back a page kept before: its back/forward list when history holds one the control
    // takes, else the page at url alone.
    void Restore(const std::string& url, const std::string& history);
    // As NavigateTo, for text the user typed: where it leads is kept as a typed address.
    void NavigateToTyped(const std::string& text);
    std::string GetTitle() const { return title; }
    // The page was made to follow a link of another page (a new window, or one behind).
    void FollowsLink() { madeForLink = true; }

    browser::BrowserControl* GetControl() const { return control.get(); }
    bool IsActive() const { return isActive; }
    bool CanGoBack() const { return canGoBack; }
    bool CanGoForward() const { return canGoForward; }
    // Creation order of the page, from 1: names the page in the diagnostic log.
    long long GetSerial() const { return serial; }

    // The text-size state the window shows for this page.
    int GetZoomCode() const;
    // Between the start of a navigation and its document's completion.
    bool IsLoading() const { return loading; }
    void StopLoading();

    // How the rule for giving memory back sees this page. A page the user may have typed
    // into, and has not been asked about since it went behind, refuses.
    browser::DiscardCandidate AsDiscardCandidate() const;
    // Ends the page's web process; it comes back when the page is activated again.
    bool Discard();

    // Asks the document before a close the user asked for; the host hears its answer.
    void AskToClose();

    bool PreCreateWindow(long& style) override;
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;

    void OnBeforeNavigate2(const std::string& url, bool& cancel) override;
    void OnNavigateComplete2(const std::string& url) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnTitleChange(const std::string& text) override;
    void OnCommandStateChange(long command, bool enable) override;
    void OnNewWindow2(browser::BrowserControl*& target, bool& cancel) override;
    void OnPopupRefused() override;
    void OnStatusTextChange(const std::string& text) override;
    void OnOpenInBackground(const std::string& url) override;
    void OnShowSource() override;
    void OnLoadBecameDownload() override;
    void OnCloseAnswered(bool mayClose) override;
    void OnCloseQuestion() override;

    void OnConfirmResubmit(const std::string& url,
                           std::function<void(bool resend)> answer) override;
    void OnPermissionRequest(const browser::PermissionRequest& request,
                             std::function<void(bool allow)> answer) override;
    void OnPermissionRequestsDropped() override;
    void OnNotificationClicked() override;

    // The page's question whether its site may use something, while it shows; else null.
    wxWindow* GetPermissionBar() const;

  protected:
    bool OnCreate(const CCreateContext& context) override;

  private:
    PageHost& Host() const { return *GetHost(); }
    void UpdateAddressBar();
    void ReportZoom();
    void UpdateNavigationButtons();
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void FitControl(const wxSize& size);
    void RecordVisit();
    void AskForEditedText();
    void RestoreIfDiscarded();

    std::unique_ptr<browser::BrowserControl> control;
    std::string title;
    bool isActive = false;
    bool canGoBack = false;
    bool canGoForward = false;
    bool typedNavigation = false;
    long long serial = 0;
    bool loading = false;
    bool madeForLink = false;
    bool shownDocument = false;
    std::optional<platform::SessionPage> kept;
    unsigned documentsShown = 0;
    bool firstDocumentComplete = false;
    bool movedOn = false;
    unsigned long long lastShown = 0;
    // Whether a text field holds a change, as the page answered when it went behind; unknown
    // while it is in front or the answer is on its way. No one typed into a page never shown.
    std::optional<bool> editedText = false;
    unsigned editQuestions = 0;
    // After serial, which it is made with.
    std::unique_ptr<PagePermissions> permissions;
};
