#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/Permission.h"

class wxWindow;

namespace browser {

// Command ids carried by the command-state event.
constexpr long kCommandUpdate = -1;
constexpr long kCommandForward = 1;
constexpr long kCommandBack = 2;

class BrowserControl;

// What a control tells its page. Calls arrive synchronously on the UI thread.
class BrowserEvents {
  public:
    virtual ~BrowserEvents() = default;
    // Every navigation, inner frames included. Setting cancel stops it.
    virtual void OnBeforeNavigate2(const std::string& url, bool& cancel) = 0;
    // A document shown at url; also the shown document moved within itself (to a fragment, a
    // state its script pushed, back or forward between such places), which loads nothing:
    // navigate-complete, document-complete and its title follow at once.
    virtual void OnNavigateComplete2(const std::string& url) = 0;
    virtual void OnDocumentComplete(const std::string& url) = 0;
    // Once for every document the control shows, after its navigate-complete: its title, or
    // its address when it has none; again whenever the document changes its title, and after
    // every move within it.
    virtual void OnTitleChange(const std::string& text) = 0;
    virtual void OnCommandStateChange(long command, bool enable) = 0;
    // The page sets target to the control of a page made for the new window, or leaves it
    // null (and may set cancel) when it has none.
    virtual void OnNewWindow2(BrowserControl*& target, bool& cancel) = 0;
    // A new window the document's script asked for without the user's click or key, which the
    // control did not open.
    virtual void OnPopupRefused() {}
    virtual void OnStatusTextChange(const std::string& text) = 0;

    // What the user asks of the page with the mouse or from the page's own menu.
    // A link to open in a page of its own behind this one: a middle click or Ctrl+click on it,
    // or its entry in the page's menu. The control has not loaded it.
    virtual void OnOpenInBackground(const std::string& url) {}
    // The shown document's source, from the page's menu.
    virtual void OnShowSource() {}

    // A load of the page ended as a download: the response went to a file, not to the page.
    virtual void OnLoadBecameDownload() {}

    // The document's answer to RequestClose, possibly before that call returns: the page may
    // go, or the user chose to stay on it.
    virtual void OnCloseAnswered(bool mayClose) {}
    // The document asks the user, inside the page, whether to leave it.
    virtual void OnCloseQuestion() {}

    // The engine is about to send the data of a form submitted before once more (a reload of
    // the page it led to, or that page reopened or restored). Nothing is sent until answer is
    // called, with true to send it again; without an answer it is not sent.
    virtual void OnConfirmResubmit(const std::string& url,
                                   std::function<void(bool resend)> answer) {
        answer(false);
    }

    // The document asks to use something of the user's. It waits until answer is called,
    // with true to let it; an answer after OnPermissionRequestsDropped does nothing.
    virtual void OnPermissionRequest(const PermissionRequest& request,
                                     std::function<void(bool allow)> answer) {
        answer(false);
    }
    // The document that asked has gone: its unanswered requests were refused.
    virtual void OnPermissionRequestsDropped() {}
    // The user clicked a notification the document showed.
    virtual void OnNotificationClicked() {}
};

// How a page is saved: its HTML as the server sent it, or with its resources in one file.
enum class SaveFormat { Html, SingleFile };

struct FindOptions {
    bool forward = true;
    bool matchCase = false;
};

// The operations of one embedded browser, facet by facet; BrowserControl has them all.

class NavigationFacet {
  public:
    virtual ~NavigationFacet() = default;
    virtual void GoHome() = 0;
    // Loads what a user typed or a program passed: the control decides what it means.
    virtual void Navigate2(const std::string& url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    virtual void GoSearch() = 0;
    virtual std::string GetLocationURL() const = 0;
};

class TextSizeFacet {
  public:
    virtual ~TextSizeFacet() = default;
    // Text size level 0 to 4; nullopt when the control cannot tell.
    virtual std::optional<int> GetTextSizeLevel() const = 0;
    virtual bool SetTextSizeLevel(int level) = 0;
};

class EditingFacet {
  public:
    virtual ~EditingFacet() = default;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void SelectAll() = 0;
    // Whether the keyboard is in a text field the engine draws over the page itself, as in a
    // script's prompt: that field's own editing keys belong to it.
    virtual bool IsTypingInOwnDialog() const = 0;
    // While the keyboard is in such a dialog, moves it to the dialog's next field (or the one
    // before), round from the last to the first, as Tab does in the toolkit's own dialogs;
    // false, and nothing moved, when the keyboard is elsewhere.
    virtual bool MoveInOwnDialog(bool forward) = 0;
};

class FindFacet {
  public:
    virtual ~FindFacet() = default;
    // Highlights the next match; the callback (possibly called later) says whether one was found.
    virtual void FindText(const std::string& text, FindOptions options,
                          std::function<void(bool found)> done) = 0;
    virtual void FindFinish() = 0;
};

class OutputFacet {
  public:
    virtual ~OutputFacet() = default;
    // Writes the shown document to path in the format; done (possibly called later) says
    // whether it was written. Asking the user where is the caller's business.
    virtual void SaveDocument(const std::string& path, SaveFormat format,
                              std::function<void(bool saved)> done) = 0;
    virtual void Print() = 0;
};

class DocumentFacet {
  public:
    virtual ~DocumentFacet() = default;
    virtual bool HasDocument() const = 0;
    // The shown document is one of the control's own pages, in place of a document it could
    // not show (the load failed, the process ended): no page the user visited.
    virtual bool ShowsOwnPage() const = 0;
    // The shown document's own title; empty when it has none.
    virtual std::string GetDocumentTitle() const = 0;
    // The main document's source as the engine received it, converted to UTF-8 text; nullopt
    // when there is no document. The callback may run after this returns.
    virtual void GetDocumentSource(std::function<void(std::optional<std::string>)> done) = 0;
};

class HistoryStateFacet {
  public:
    virtual ~HistoryStateFacet() = default;
    // The page's back/forward list as opaque bytes for a later RestoreHistoryState; empty
    // when the page has none.
    virtual std::string GetHistoryState() const = 0;
    // Takes the back/forward list of state and loads its current entry. False, the page left
    // as it was, for bytes the control cannot read or a list holding an entry a restored page
    // may not open (script, local files, inline data): the caller then loads the address.
    virtual bool RestoreHistoryState(const std::string& state) = 0;
};

// Giving a hidden page's memory back: its web process ends, and the page comes back at the
// same place in its history when it is restored.
class DiscardFacet {
  public:
    virtual ~DiscardFacet() = default;
    // The control's part of whether it may: it shows a document, loads nothing, plays no
    // sound and is not discarded already.
    virtual bool CanDiscard() const = 0;
    // Whether a text field of the document holds a changed text. The answer may come later,
    // and never comes once the control is gone.
    virtual void HasEditedText(std::function<void(bool edited)> done) = 0;
    // Controls of one group may share a web process, so ending one ends them all.
    virtual std::uint64_t ProcessGroup() const = 0;
    // Ends the web process; false when the control was not discarded.
    virtual bool Discard() = 0;
    virtual bool IsDiscarded() const = 0;
    // A discarded control loads its current history entry again; otherwise nothing happens.
    virtual void Restore() = 0;
};

// Asking the document before a close the user asked for: a page with a half-filled form may
// ask the user to stay.
class CloseFacet {
  public:
    virtual ~CloseFacet() = default;
    // The document's handlers run, and may ask the user; OnCloseAnswered follows. A page that
    // cannot answer (no web process, or one that does not respond in time) agrees. Asked while
    // the document's question whether to leave it is open, for a close or for a navigation,
    // the page asks nothing more but reports OnCloseQuestion again; the close then waits for
    // that answer, and a navigation's question lets no close through (it answers stay).
    virtual void RequestClose() = 0;
};

// One embedded browser. Every page owns exactly one.
class BrowserControl : public NavigationFacet,
                       public TextSizeFacet,
                       public EditingFacet,
                       public FindFacet,
                       public OutputFacet,
                       public DocumentFacet,
                       public HistoryStateFacet,
                       public DiscardFacet,
                       public CloseFacet {
  public:
    // The window that shows the page; a child of the parent given at creation.
    virtual wxWindow* GetWindow() = 0;
    // Identity handed back from a new-window event.
    virtual BrowserControl* GetApplication() { return this; }

    virtual void SetRegisterAsBrowser(bool on) = 0;
    virtual bool GetRegisterAsBrowser() const = 0;
};

// Makes controls; the program installs one for the real engine, tests install a fake.
class ControlFactory {
  public:
    virtual ~ControlFactory() = default;
    virtual std::unique_ptr<BrowserControl> Create(wxWindow* parent, BrowserEvents& events) = 0;
    // Lets the engine start on the first page before the rest of the window exists. The next
    // control made adopts that start; what its page then asks for (home, or this same text)
    // does not start a second load.
    virtual void Prepare(const std::string& firstUrl) {}
    // Forgets a start made by Prepare that no control adopted (the page could not be made).
    virtual void DropPrepared() {}
    // Forgets what sites stored: their cookies, and the cached copies of their files.
    virtual void ClearWebsiteData(bool cookies, bool cache) = 0;

    // Gives back the memory of a view the engine keeps ready for pages to come, if any.
    virtual void DropSpare() {}
};

void InstallControlFactory(ControlFactory* factory);
ControlFactory* InstalledControlFactory();

}  // namespace browser
