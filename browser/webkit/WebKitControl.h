#pragma once

#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/BrowserControl.h"
#include "browser/PreparedLoad.h"

class wxNativeWindow;
typedef struct _GtkWidget GtkWidget;

namespace browser {

class EngineView;
class WebKitEngine;

// The browser control on WebKitGTK. Its window is a plain host that the page sizes; the
// engine's view lives inside it and may be replaced by one made for a new-window request.
class WebKitControl : public BrowserControl {
  public:
    // Adopts a view that may already be loading; preparedText is what that load was started
    // for, so that the page's first home or same navigation does not load it twice.
    WebKitControl(std::shared_ptr<WebKitEngine> engine, wxWindow* parent, BrowserEvents& events,
                  std::unique_ptr<EngineView> view, std::optional<std::string> preparedText);
    ~WebKitControl() override;

    wxWindow* GetWindow() override;

    void GoHome() override;
    void Navigate2(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Refresh() override;
    void GoSearch() override;
    std::string GetLocationURL() const override;

    std::optional<int> GetTextSizeLevel() const override;
    bool SetTextSizeLevel(int level) override;

    void Cut() override;
    void Copy() override;
    void Paste() override;
    void SelectAll() override;
    bool IsTypingInOwnDialog() const override;
    bool MoveInOwnDialog(bool forward) override;

    void SaveDocument(const std::string& path, SaveFormat format,
                      std::function<void(bool saved)> done) override;
    void Print() override;

    void FindText(const std::string& text, FindOptions options,
                  std::function<void(bool found)> done) override;
    void FindFinish() override;

    bool HasDocument() const override;
    bool ShowsOwnPage() const override;
    std::string GetDocumentTitle() const override;
    void GetDocumentSource(std::function<void(std::optional<std::string>)> done) override;

    std::string GetHistoryState() const override;
    bool RestoreHistoryState(const std::string& state) override;

    bool CanDiscard() const override;
    void HasEditedText(std::function<void(bool edited)> done) override;
    std::uint64_t ProcessGroup() const override;
    bool Discard() override;
    bool IsDiscarded() const override;
    void Restore() override;

    void RequestClose() override;

    void SetRegisterAsBrowser(bool on) override { registeredAsBrowser = on; }
    bool GetRegisterAsBrowser() const override { return registeredAsBrowser; }

    // Runs a script in the page as though the user did it (so it may open windows).
    void RunScript(const std::string& script);

    // Answers a new-window request of opener with a fresh view of ours that shares the
    // opener's web process; null when the request is this control's own.
    GtkWidget* TakeNewWindow(EngineView& opener);

  private:
    void Embed(std::unique_ptr<EngineView> next);
    void LoadTypedText(const std::string& text);
    void OnHostSize(wxSizeEvent& event);

    std::shared_ptr<WebKitEngine> engine;
    BrowserEvents& events;
    wxWindow* host = nullptr;  // null once it is destroyed
    wxNativeWindow* native = nullptr;
    std::unique_ptr<EngineView> view;
    PreparedLoad prepared;
    bool registeredAsBrowser = false;
};

}  // namespace browser
