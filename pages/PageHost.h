#pragma once

#include <functional>
#include <string>

class CIEView;
class CView;

namespace browser {
class PermissionStore;
}
namespace platform {
class UrlHistory;
}

// What a page may ask of the window it lives in; the frame implements it. A page never
// reaches further up than this.
class PageHost {
  public:
    virtual ~PageHost() = default;

    // The front page's state, which the window shows for it. A report reaches the window
    // only while its page is the active page and on screen: a page loading behind the others
    // must not overwrite what the front one shows.
    void ShowAddress(const CIEView& page, const std::string& url);
    void ShowTitle(const CIEView& page, const std::string& title);
    void ShowTextSize(const CIEView& page, int zoomCode);
    void ShowBackForward(const CIEView& page, bool back, bool forward);
    // A word about what the page's document did, in the message pane until something else is
    // said there or the front page shows another document.
    void ShowPageMessage(const CIEView& page, const std::string& text);
    // Whether the page's reports reach the window now.
    static bool IsFront(const CIEView& page);

    // Any page, at the front or not.
    virtual void SetTabTextByPage(CView* page, const std::string& text) = 0;
    virtual void SetMessageText(const std::string& text) = 0;
    // The one way every new page is made; null when none could be made.
    virtual CIEView* OnOpenPage() = 0;
    // The addresses typed and pages visited; null when no history could be kept.
    virtual platform::UrlHistory* GetHistory() const = 0;
    // Any page's address or title changed: what the window keeps of its pages follows.
    virtual void PageChanged(const CIEView& page) {}

    // What the user asked of a page with the mouse or from the page's own menu.
    // A new page that loads url behind the front page, whatever the window's rule for new
    // pages; null when none could be made.
    virtual CIEView* OpenInBackground(const std::string& url) = 0;
    // The window's source view of the page's document.
    virtual void ShowPageSource(CIEView& page) = 0;

    // A page made for a link whose load became a download, so it never showed anything: the
    // window closes it, unless it is the window's only page.
    virtual void DropEmptyPage(CIEView& page) {}

    // A close the user asked for, as the page's document answered it: the page may go, or the
    // user stays on it. Told from inside the page's engine.
    virtual void PageCloseAnswered(CIEView& page, bool mayClose) {}
    // The page's document asks the user whether to leave it; the question shows in the page.
    virtual void PageAsksToStay(CIEView& page) {}

    // The page would send a form's data again: the window asks the user, later or at once,
    // and answers true to send it. Refused while no window can ask.
    virtual void ConfirmResubmit(CIEView& page, std::function<void(bool resend)> answer) {
        answer(false);
    }

    // The answers the user asked to be remembered for sites; null: none are, and every
    // request is asked.
    virtual browser::PermissionStore* GetPermissions() const { return nullptr; }
    // The user went to the page from outside the window, as with a click on a notification
    // it showed: the window and the page come to the front.
    virtual void BringToFront(CIEView& page) {}

  protected:
    virtual void SetAddressText(const std::string& text) = 0;
    virtual void SetPageTitle(const std::string& text) = 0;
    virtual void SetZoomCode(int code) = 0;
    virtual void SetBackEnabled(bool enabled) = 0;
    virtual void SetForwardEnabled(bool enabled) = 0;
    virtual void SetPageMessage(const std::string& text) = 0;
};
