#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "browser/DownloadTarget.h"
#include "platform/GObjectPtr.h"

namespace browser {

// One download of the engine from start to end. Its destination is always our own choice,
// a part file we made in the download folder, never the engine's default; the page that
// started it hears in its status text where the file went or that it failed.
class Download {
    struct Key {};

  public:
    // Takes charge of a download the engine has just started; it lives until the engine
    // says the download ended.
    static void Start(WebKitDownload* download);

    Download(Key, WebKitDownload* download);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

  private:
    static gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, Download* self);
    static void OnCreatedDestination(WebKitDownload*, gchar* destination, Download* self);
    static void OnFailed(WebKitDownload*, GError* error, Download* self);
    static void OnFinished(WebKitDownload*, Download* self);

    void Finish();
    void Fail(const std::string& reason);
    void Report(const std::string& text) const;

    platform::GObjectPtr<WebKitDownload> download;
    std::string url;
    std::string name;
    std::optional<DownloadTarget> target;
    std::optional<std::string> failure;
};

}  // namespace browser
