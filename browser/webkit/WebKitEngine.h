#pragma once

#include <memory>

#include "platform/GObjectPtr.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// The program's one engine profile: where cookies, cache and local storage live, the web
// process sandbox, the certificate policy and the pages served under tabrino://.
class WebKitEngine {
    struct Key {};

  public:
    // The engine every control shares, made on first use and kept until the program ends.
    static std::shared_ptr<WebKitEngine> Get();

    explicit WebKitEngine(Key);
    WebKitEngine(const WebKitEngine&) = delete;
    WebKitEngine& operator=(const WebKitEngine&) = delete;
    ~WebKitEngine();

    // A new view of this profile (a floating reference, as GTK makes widgets).
    GtkWidget* NewView() const;
    // A view that shares the opener's web process, the only kind the engine accepts as the
    // answer to a new-window request.
    static GtkWidget* NewRelatedView(WebKitWebView* opener);

    // Removes the stored cookies and/or the cached files of every site, in the background.
    void ClearWebsiteData(bool cookies, bool cache) const;

  private:
    platform::GObjectPtr<WebKitWebContext> context;
    platform::GObjectPtr<WebKitSettings> settings;
};

}  // namespace browser
