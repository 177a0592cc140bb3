#include "browser/webkit/Download.h"

#include <sys/statvfs.h>

#include <memory>
#include <utility>

#include "browser/DownloadList.h"
#include "browser/DownloadName.h"
#include "browser/PartNotes.h"
#include "browser/webkit/EngineView.h"
#include "platform/DiagLog.h"
#include "platform/FileOps.h"
#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"

namespace browser {
namespace {

constexpr const char* kDataKey = "tabrino-download";

// The engine writes the data to a file of this suffix beside the destination first and
// replaces that name without asking, so a name is only free when this one is free too.
constexpr const char* kEngineIntermediateSuffix = ".wkdownload";

// The list hears of the data at most this often: the engine reports every few kilobytes.
constexpr std::int64_t kProgressIntervalMs = 100;

// How long the end of the program waits for the engine to let go of a cancelled download.
constexpr guint kExitWaitMs = 3000;

// Below this much room a failed write is taken for a full disk.
constexpr std::uint64_t kFullDiskBytes = 64 * 1024;

std::int64_t NowMs() {
    return g_get_monotonic_time() / 1000;
}

std::string RequestUrl(WebKitDownload* download) {
    WebKitURIRequest* const request = webkit_download_get_request(download);
    const char* const uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
}

std::uint64_t AnnouncedLength(WebKitDownload* download) {
    WebKitURIResponse* const response = webkit_download_get_response(download);
    return response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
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

// Whether the folder's file system lacks the room for the whole file; the engine may already
// have removed what it wrote, so the free room alone does not tell.
bool FolderIsFull(const std::string& path, std::uint64_t announced) {
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    struct statvfs room {};
    if (statvfs(folder, &room) != 0) {
        return false;
    }
    const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    return free < kFullDiskBytes || free < announced;
}

// The engine's error in the words of the list.
std::string FailureText(const GError* error, const std::string& destination,
                        std::uint64_t announced) {
    if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) {
        return kFailureDiskFull;
    }
    if (error != nullptr &&
        g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
        const bool full = !destination.empty() && FolderIsFull(destination, announced);
        return full ? kFailureDiskFull : kFailureWrite;
    }
    return kFailureNetwork;
}

std::string RefusalText(DownloadTarget::Refusal refusal) {
    switch (refusal) {
        case DownloadTarget::Refusal::kNoFreeName:
            return kFailureNoName;
        case DownloadTarget::Refusal::kNotWritable:
            return kFailureFolderNotWritable;
        case DownloadTarget::Refusal::kFull:
            return kFailureDiskFull;
    }
    return kFailureWrite;
}

}  // namespace

void Download::Start(WebKitDownload* engineDownload) {
    // The engine's download object carries ours until it ends.
    g_object_set_data_full(
        G_OBJECT(engineDownload), kDataKey,
        std::make_unique<Download>(Key{}, engineDownload).release(),
        [](gpointer data) { std::unique_ptr<Download>(static_cast<Download*>(data)); });
}

void Download::RemoveLeftovers() {
    const auto removed = PartNotes().RemoveLeftovers({kEngineIntermediateSuffix});
    platform::DiagLog::Write("download-leftovers", {},
                             {{"removed", static_cast<long long>(removed.size())}});
}

Download* Download::Of(WebKitDownload* engineDownload) {
    return static_cast<Download*>(g_object_get_data(G_OBJECT(engineDownload), kDataKey));
}

Download::Download(Key, WebKitDownload* engineDownload)
    : download(static_cast<WebKitDownload*>(g_object_ref(engineDownload))),
      url(RequestUrl(engineDownload)) {
    GObject* const object = G_OBJECT(engineDownload);
    g_signal_connect(object, "decide-destination", G_CALLBACK(&Download::OnDecideDestination),
                     this);
    g_signal_connect(object, "created-destination", G_CALLBACK(&Download::OnCreatedDestination),
                     this);
    g_signal_connect(object, "received-data", G_CALLBACK(&Download::OnReceivedData), this);
    g_signal_connect(object, "failed", G_CALLBACK(&Download::OnFailed), this);
    g_signal_connect(object, "finished", G_CALLBACK(&Download::OnFinished), this);
    id = DownloadList::Program().Add(url, [this](bool atExit) { Stop(atExit); });
    platform::DiagLog::Write("download-started", {{"url", url}}, {{"id", id}});
    if (EngineView* const view = EngineView::Of(webkit_download_get_web_view(engineDownload))) {
        view->DownloadStarted();
    }
}

Download::~Download() {
    PartNotes::Forget(partNote);
    if (pendingReport != 0) {
        g_source_remove(pendingReport);
    }
    g_signal_handlers_disconnect_by_data(download.get(), this);
}

gboolean Download::OnDecideDestination(WebKitDownload* engineDownload, gchar* suggested,
                                       Download* self) {
    self->name = SafeDownloadName(suggested != nullptr ? suggested : "");
    DownloadList::Program().Named(self->id, self->name);
    const std::string folder = platform::SaveDialogFolder(platform::Profile());
    const auto proposed = DownloadTarget::FreeName(folder, self->name, {kEngineIntermediateSuffix});
    if (!proposed) {
        self->Fail(kFailureNoName);
        webkit_download_cancel(engineDownload);
        return TRUE;
    }
    // The answer may come after the download ended: it finds its download through the
    // engine's object, which it holds.
    std::shared_ptr<WebKitDownload> held(static_cast<WebKitDownload*>(g_object_ref(engineDownload)),
                                         [](WebKitDownload* object) { g_object_unref(object); });
    DownloadList::Program().Choose(self->id, folder, *proposed,
                                   [held](const std::optional<std::string>& chosen) {
                                       if (Download* const still = Of(held.get())) {
                                           still->Destine(chosen);
                                       }
                                   });
    // The engine waits until the destination is set or the download cancelled.
    return TRUE;
}

void Download::Destine(const std::optional<std::string>& chosen) {
    if (target || failure) {
        return;
    }
    if (!chosen) {
        cancelled = true;
        webkit_download_cancel(download.get());
        return;
    }
    g_autofree gchar* dir = g_path_get_dirname(chosen->c_str());
    g_autofree gchar* base = g_path_get_basename(chosen->c_str());
    name = base;
    // A file there already is replaced only because the user said so in the dialog, and
    // only by our own rename once the data are complete.
    DownloadTarget::Refusal refusal = DownloadTarget::Refusal::kNoFreeName;
    target = platform::NameIsTaken(*chosen)
                 ? DownloadTarget::ClaimReplacing(dir, base, {kEngineIntermediateSuffix}, &refusal)
                 : DownloadTarget::Claim(dir, base, {kEngineIntermediateSuffix}, &refusal);
    g_autofree gchar* uri =
        target ? g_filename_to_uri(target->PartPath().c_str(), nullptr, nullptr) : nullptr;
    if (uri == nullptr) {
        Fail(target ? kFailureWrite : RefusalText(refusal));
        webkit_download_cancel(download.get());
        return;
    }
    // The part file is the one we just made exclusively: the engine may write over that
    // one, and its own exclusive create would fail on it (and then delete it).
    webkit_download_set_allow_overwrite(download.get(), TRUE);
    webkit_download_set_destination(download.get(), uri);
    partNote = PartNotes().Note(target->PartPath(), target->PartId());
    DownloadList::Program().Started(id, target->FinalPath());
    platform::DiagLog::Write("download-destination", {{"url", url}, {"path", target->FinalPath()}},
                             {{"id", id}});
}

void Download::OnCreatedDestination(WebKitDownload*, gchar*, Download* self) {
    if (self->target) {
        self->target->Adopt();
        // The engine made the part file anew: the note is of that one now.
        const std::string before = std::exchange(
            self->partNote, PartNotes().Note(self->target->PartPath(), self->target->PartId()));
        PartNotes::Forget(before);
    }
}

void Download::OnReceivedData(WebKitDownload*, guint64, Download* self) {
    self->ReportProgress(false);
}

void Download::ReportProgress(bool always) {
    const std::int64_t now = NowMs();
    if (!always && reportedMs >= 0 && now - reportedMs < kProgressIntervalMs) {
        // The last data of a burst are reported too, once the interval has passed.
        if (pendingReport == 0) {
            pendingReport = g_timeout_add(
                static_cast<guint>(kProgressIntervalMs - (now - reportedMs)),
                [](gpointer data) {
                    auto* const self = static_cast<Download*>(data);
                    self->pendingReport = 0;
                    self->ReportProgress(true);
                    return G_SOURCE_REMOVE;
                },
                this);
        }
        return;
    }
    if (pendingReport != 0) {
        g_source_remove(pendingReport);
        pendingReport = 0;
    }
    reportedMs = now;
    DownloadList::Program().Progress(id, webkit_download_get_received_data_length(download.get()),
                                     AnnouncedLength(download.get()), now);
}

void Download::OnFailed(WebKitDownload*, GError* error, Download* self) {
    if (self->cancelled ||
        g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        self->cancelled = self->cancelled || !self->failure;
        return;
    }
    platform::DiagLog::Write(
        "download-error", {{"url", self->url}, {"message", error != nullptr ? error->message : ""}},
        {{"id", self->id}, {"code", error != nullptr ? error->code : 0}});
    self->Fail(FailureText(error, self->target ? self->target->PartPath() : std::string(),
                           AnnouncedLength(self->download.get())));
}

void Download::OnFinished(WebKitDownload* engineDownload, Download* self) {
    self->Finish();
    // Ends this object.
    g_object_set_data(G_OBJECT(engineDownload), kDataKey, nullptr);
}

void Download::Stop(bool atExit) {
    cancelled = cancelled || !failure;
    webkit_download_cancel(download.get());
    if (atExit) {
        AwaitEnd();
    }
}

void Download::AwaitEnd() {
    const platform::GObjectPtr<WebKitDownload> held(
        static_cast<WebKitDownload*>(g_object_ref(download.get())));
    bool late = false;
    const guint timer = g_timeout_add(
        kExitWaitMs,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    // The engine removes its own files once it has stopped; the loop runs only its events.
    while (Of(held.get()) == this && !late) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!late) {
        g_source_remove(timer);
    }
    if (Of(held.get()) == this) {
        OnFinished(held.get(), this);
    }
}

void Download::Fail(const std::string& reason) {
    if (!failure) {
        failure = reason;
    }
}

void Download::Finish() {
    if (ended) {
        return;
    }
    ended = true;
    if (target) {
        // What the engine left at our part name is its data for us.
        target->Adopt();
    }
    ReportProgress(true);
    if (!failure && !cancelled && ArrivedShort(download.get())) {
        failure = kFailureConnection;
    }
    if (!failure && !cancelled && target) {
        const auto path = target->Complete();
        PartNotes::Forget(std::exchange(partNote, ""));
        if (path) {
            DownloadList::Program().Finished(id, *path);
            platform::DiagLog::Write("download-finished", {{"url", url}, {"path", *path}},
                                     {{"id", id}});
            Report("下载完成：" + *path);
            return;
        }
        failure = kFailureFileGone;
    }
    if (target) {
        target->Abandon();
        PartNotes::Forget(std::exchange(partNote, ""));
    }
    if (cancelled && !failure) {
        DownloadList::Program().Cancelled(id);
        platform::DiagLog::Write("download-failed", {{"url", url}, {"reason", "cancelled"}},
                                 {{"id", id}});
        Report("下载已取消：" + (name.empty() ? url : name));
        return;
    }
    const std::string reason = failure.value_or(kFailureNetwork);
    DownloadList::Program().Failed(id, reason);
    platform::DiagLog::Write("download-failed", {{"url", url}, {"reason", reason}}, {{"id", id}});
    Report("下载失败：" + (name.empty() ? url : name));
}

void Download::Report(const std::string& text) const {
    if (EngineView* const view = EngineView::Of(webkit_download_get_web_view(download.get()))) {
        view->ShowStatus(text);
    }
}

}  // namespace browser
