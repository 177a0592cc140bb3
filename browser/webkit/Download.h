#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>

#include "browser/DownloadTarget.h"
#include "platform/GObjectPtr.h"

namespace browser {

// One download of the engine from start to end. Its destination is always our own choice,
// a part file we made where the user said, never the engine's default. It belongs to the
// program's download list, not to the page that started it, so it outlives the page; the
// page, while it is there, hears in its status text where the file went or that it failed.
class Download {
    struct Key {};

  public:
    // Takes charge of a download the engine has just started; it lives until the engine
    // says the download ended.
    static void Start(WebKitDownload* download);
    // Removes the part files that runs which ended during their downloads left behind.
    static void RemoveLeftovers();

    Download(Key, WebKitDownload* download);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

  private:
    static Download* Of(WebKitDownload* download);
    static gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, Download* self);
    static void OnCreatedDestination(WebKitDownload*, gchar* destination, Download* self);
    static void OnReceivedData(WebKitDownload*, guint64 length, Download* self);
    static void OnFailed(WebKitDownload*, GError* error, Download* self);
    static void OnFinished(WebKitDownload*, Download* self);

    void Destine(const std::optional<std::string>& chosen);
    void Stop(bool atExit);
    // Waits, a bounded time, for the engine to let go of its files after a cancel.
    void AwaitEnd();
    void ReportProgress(bool always);
    void Finish();
    void Fail(const std::string& reason);
    void Report(const std::string& text) const;

    platform::GObjectPtr<WebKitDownload> download;
    int id = 0;
    std::string url;
    std::string name;
    std::optional<DownloadTarget> target;
    // The note that the part file is ours, while it is a part file.
    std::string partNote;
    std::optional<std::string> failure;
    bool cancelled = false;
    bool ended = false;
    std::int64_t reportedMs = -1;
    // A report held back by the interval, due when it has passed.
    guint pendingReport = 0;
};

}  // namespace browser
