#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace browser {

enum class DownloadState {
    // Waiting for the user to say where it goes.
    kChoosing,
    kRunning,
    kDone,
    kFailed,
    kCancelled,
};

// One download as the list shows it.
struct DownloadItem {
    int id = 0;
    std::string url;
    // The file it goes to once chosen; the name shown is its last part.
    std::string path;
    // The safe name the server suggested, shown while no file is chosen.
    std::string name;
    DownloadState state = DownloadState::kChoosing;
    std::uint64_t received = 0;
    // 0 while the server has not said how much comes.
    std::uint64_t total = 0;
    std::uint64_t bytesPerSecond = 0;
    // Why it failed, in the words the list shows after "失败：".
    std::string failure;

    // The start of the span the speed is measured over.
    std::int64_t sampleMs = -1;
    std::uint64_t sampleBytes = 0;
};

// Texts of the list, one per column.
std::string NameText(const DownloadItem& item);
std::string StateText(const DownloadItem& item);
// "1.5 MB / 5.0 MB" while running, the size once done; empty before any data.
std::string BytesText(const DownloadItem& item);
// "1.2 MB/秒" while running and measured; empty otherwise.
std::string SpeedText(const DownloadItem& item);
// 0 to 100, or nullopt while the size is unknown.
std::optional<int> Percent(const DownloadItem& item);
std::string SizeText(std::uint64_t bytes);
// What the status bar says while downloads run; empty when none does.
std::string RunningCountText(std::size_t running);

// Why the engine gave up, as the list words it.
inline constexpr const char* kFailureConnection = "连接在数据全部到达前中断";
inline constexpr const char* kFailureDiskFull = "磁盘空间不足";
inline constexpr const char* kFailureNoName = "下载文件夹中没有可用的文件名";
inline constexpr const char* kFailureFolderNotWritable = "无法写入下载文件夹";
inline constexpr const char* kFailureFileGone = "下载的文件已不存在";
inline constexpr const char* kFailureWrite = "无法写入文件";
inline constexpr const char* kFailureNetwork = "网络错误";

// Every download of this run, oldest first, and who watches them. The engine reports what
// happens to a download; the windows show it and ask for a cancel. An event that does not
// fit the download's state (progress after the end, a second end) changes nothing.
class DownloadList {
  public:
    using Listener = std::function<void(int id)>;
    using Answer = std::function<void(std::optional<std::string> path)>;
    // Asks where a download goes: the folder and the free name proposed; answer gets the
    // path chosen, or nothing when the user declined.
    using Chooser = std::function<void(int id, const std::string& folder, const std::string& name,
                                       Answer answer)>;

    // The one list of the program.
    static DownloadList& Program();

    // Stops a download in the engine; atExit: the program ends, so its files go at once.
    using Stop = std::function<void(bool atExit)>;

    // A new download, waiting for its destination.
    int Add(const std::string& url, Stop stop);
    // The safe name a download would get, known before the user chooses its file.
    void Named(int id, const std::string& name);
    void Started(int id, const std::string& path);
    void Progress(int id, std::uint64_t received, std::uint64_t total, std::int64_t nowMs);
    void Finished(int id, const std::string& path);
    void Failed(int id, const std::string& reason);
    void Cancelled(int id);

    // The user's cancel: the engine is asked to stop a download still choosing or running.
    // False when there was nothing to stop.
    bool Cancel(int id);
    // Stops every download still going, as the program ends.
    void CancelAll();

    const DownloadItem* Find(int id) const;
    const std::vector<DownloadItem>& Items() const { return items; }
    std::size_t RunningCount() const;

    int Subscribe(Listener listener);
    void Unsubscribe(int token);

    void SetChooser(Chooser chooser) { this->chooser = std::move(chooser); }
    // Asks the installed chooser; without one the proposed name in the folder is taken.
    void Choose(int id, const std::string& folder, const std::string& name, Answer answer) const;

  private:
    DownloadItem* Going(int id);
    void End(int id, DownloadState state, const std::string& reason);
    bool StopOne(int id, bool atExit);
    void Notify(int id);

    std::vector<DownloadItem> items;
    std::vector<Stop> stops;
    std::vector<std::pair<int, Listener>> listeners;
    int nextToken = 1;
    Chooser chooser;
};

}  // namespace browser
