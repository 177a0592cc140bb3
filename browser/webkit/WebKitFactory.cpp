#include "browser/webkit/WebKitFactory.h"

#include <glib.h>

#include "browser/BrowserSettings.h"
#include "browser/TypedText.h"
#include "browser/webkit/EngineView.h"
#include "browser/webkit/ProcessShare.h"
#include "browser/webkit/SpareView.h"
#include "browser/webkit/WebKitControl.h"
#include "browser/webkit/WebKitEngine.h"

namespace browser {

WebKitFactory::WebKitFactory() : spare(std::make_unique<SpareView>()) {}

WebKitFactory::~WebKitFactory() = default;

WebKitEngine& WebKitFactory::Engine() {
    if (!engine) {
        engine = WebKitEngine::Get();
    }
    return *engine;
}

std::unique_ptr<BrowserControl> WebKitFactory::Create(wxWindow* parent, BrowserEvents& events) {
    if (parent == nullptr) {
        return nullptr;
    }
    Engine();
    const bool newSite = !prepared || preparedForNewSite;
    auto view = prepared ? std::move(prepared) : std::make_unique<EngineView>(engine->NewView());
    spare->PageOpened(*view, newSite);
    auto control = std::make_unique<WebKitControl>(engine, parent, events, std::move(view),
                                                   std::move(preparedText));
    preparedText.reset();
    return control;
}

void WebKitFactory::Prepare(const std::string& firstUrl) {
    const auto url = UrlToLoad(firstUrl.empty() ? BrowserSettings::Load().startPage : firstUrl);
    if (url.empty()) {
        return;
    }
    preparedForNewSite = !ProcessShare::SiteOpen(url);
    prepared = NewViewFor(url);
    preparedText = firstUrl;
    prepared->Load(url);
    LetProcessesFinishStarting();
}

void WebKitFactory::LetProcessesFinishStarting() {
    // The engine spawns the page's web process at once but hands it its first messages from
    // the main loop; given that turn now, the process finds them waiting when its libraries
    // are loaded instead of waiting for the window to be built. Only what is already due
    // runs, a bounded number of times.
    constexpr int kTurns = 8;
    for (int turn = 0; turn < kTurns && g_main_context_iteration(nullptr, FALSE); ++turn) {
    }
}

std::unique_ptr<EngineView> WebKitFactory::NewViewFor(const std::string& url) {
    // Pages of one site share a web process, up to a few of them.
    if (EngineView* const open = EngineView::ToJoin(url)) {
        return std::make_unique<EngineView>(WebKitEngine::NewRelatedView(open->View()), open);
    }
    // A new site: the spare's process is already up.
    if (auto kept = spare->TakeFor(url)) {
        return kept;
    }
    return std::make_unique<EngineView>(Engine().NewView());
}

void WebKitFactory::DropPrepared() {
    prepared.reset();
    preparedText.reset();
}

void WebKitFactory::DropSpare() {
    spare->Drop("low-memory");
}

void WebKitFactory::ClearWebsiteData(bool cookies, bool cache) {
    Engine().ClearWebsiteData(cookies, cache);
}

}  // namespace browser
