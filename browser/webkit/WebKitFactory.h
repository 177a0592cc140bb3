#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/BrowserControl.h"

namespace browser {

class EngineView;
class SpareView;
class WebKitEngine;

// Makes the WebKitGTK controls of the program; all of them share one engine profile.
class WebKitFactory : public ControlFactory {
  public:
    WebKitFactory();
    ~WebKitFactory() override;

    std::unique_ptr<BrowserControl> Create(wxWindow* parent, BrowserEvents& events) override;
    // Makes the first view and starts its load at once, so the web process starts while
    // the rest of the window is built.
    void Prepare(const std::string& firstUrl) override;
    void DropPrepared() override;
    void ClearWebsiteData(bool cookies, bool cache) override;
    void DropSpare() override;

  private:
    WebKitEngine& Engine();
    std::unique_ptr<EngineView> NewViewFor(const std::string& url);
    static void LetProcessesFinishStarting();

    std::shared_ptr<WebKitEngine> engine;
    std::unique_ptr<EngineView> prepared;
    std::optional<std::string> preparedText;
    // The prepared view is for a site no open page held.
    bool preparedForNewSite = false;
    // Goes before the engine it was made of.
    std::unique_ptr<SpareView> spare;
};

}  // namespace browser
