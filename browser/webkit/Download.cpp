#include "browser/webkit/Download.h"

#include <memory>

#include "browser/DownloadName.h"
#include "browser/webkit/EngineView.h"
#include "platform/DiagLog.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

constexpr const char* kDataKey = "tabrino-download";

// The engine writes the data to a file of this suffix beside the destination first and
// replaces that name without asking, so a name is only free when this one is free too.
constexpr const char* kEngineIntermediateSuffix = ".wkdownload";

std::string RequestUrl(WebKitDownload* download) {
    WebKitURIRequest* const request = webkit_download_get_request(download);
    const char* const uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
}

// The engine ends a body that stops short of its announced length as if it were complete.
// Encoded bodies are counted after decoding, so only a plain one can be measured.
bool ArrivedShort(WebKitDownload* download) {
    WebKitURIResponse* const response = webkit_download_get_response(download);
    if (response == nullptr) {
        return false;
    }
    const guint64 announced = webkit_uri_response_get_content_length(response);
    SoupMessageHeaders* const headers = webkit_uri_response_get_http_headers(response);
    const char* const encoding =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    const bool plain = encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
    return plain && announced > 0 && webkit_download_get_received_data_length(download) < announced;
}

}  // namespace

void Download::Start(WebKitDownload* engineDownload) {
    // The engine's download object carries ours until it ends.
    g_object_set_data_full(
        G_OBJECT(engineDownload), kDataKey,
        std::make_unique<Download>(Key{}, engineDownload).release(),
        [](gpointer data) { std::unique_ptr<Download>(static_cast<Download*>(data)); });
}

Download::Download(Key, WebKitDownload* engineDownload)
    : download(static_cast<WebKitDownload*>(g_object_ref(engineDownload))),
      url(RequestUrl(engineDownload)) {
    GObject* const object = G_OBJECT(engineDownload);
    g_signal_connect(object, "decide-destination", G_CALLBACK(&Download::OnDecideDestination),
                     this);
    g_signal_connect(object, "created-destination", G_CALLBACK(&Download::OnCreatedDestination),
                     this);
    g_signal_connect(object, "failed", G_CALLBACK(&Download::OnFailed), this);
    g_signal_connect(object, "finished", G_CALLBACK(&Download::OnFinished), this);
    platform::DiagLog::Write("download-started", {{"url", url}});
}

Download::~Download() {
    g_signal_handlers_disconnect_by_data(download.get(), this);
}

gboolean Download::OnDecideDestination(WebKitDownload* engineDownload, gchar* suggested,
                                       Download* self) {
    self->name = SafeDownloadName(suggested != nullptr ? suggested : "");
    self->target =
        DownloadTarget::Claim(platform::DownloadDir(), self->name, {kEngineIntermediateSuffix});
    if (!self->target) {
        self->Fail("no free name in the download folder");
        webkit_download_cancel(engineDownload);
        return TRUE;
    }
    g_autofree gchar* uri = g_filename_to_uri(self->target->PartPath().c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        self->Fail("the download folder has no address");
        webkit_download_cancel(engineDownload);
        return TRUE;
    }
    // The part file is the one we just made exclusively: the engine may write over that
    // one, and its own exclusive create would fail on it (and then delete it).
    webkit_download_set_allow_overwrite(engineDownload, TRUE);
    webkit_download_set_destination(engineDownload, uri);
    return TRUE;
}

void Download::OnCreatedDestination(WebKitDownload*, gchar*, Download* self) {
    if (self->target) {
        self->target->Adopt();
    }
}

void Download::OnFailed(WebKitDownload*, GError* error, Download* self) {
    self->Fail(error != nullptr ? error->message : "unknown error");
}

void Download::OnFinished(WebKitDownload* engineDownload, Download* self) {
    self->Finish();
    // Ends this object.
    g_object_set_data(G_OBJECT(engineDownload), kDataKey, nullptr);
}

void Download::Fail(const std::string& reason) {
    if (!failure) {
        failure = reason;
    }
}

void Download::Finish() {
    if (target) {
        // What the engine left at our part name is its data for us.
        target->Adopt();
    }
    if (!failure && ArrivedShort(download.get())) {
        failure = "the connection closed before all data arrived";
    }
    if (!failure && target) {
        if (const auto path = target->Complete()) {
            platform::DiagLog::Write("download-finished", {{"url", url}, {"path", *path}});
            Report("下载完成：" + *path);
            return;
        }
        failure = "the downloaded file is gone";
    }
    if (target) {
        target->Abandon();
    }
    platform::DiagLog::Write("download-failed",
                             {{"url", url}, {"reason", failure.value_or("cancelled")}});
    Report("下载失败：" + (name.empty() ? url : name));
}

void Download::Report(const std::string& text) const {
    if (EngineView* const view = EngineView::Of(webkit_download_get_web_view(download.get()))) {
        view->ShowStatus(text);
    }
}

}  // namespace browser
