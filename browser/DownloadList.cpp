/*
 * Keeps the downloads of the run, moves each through its states and words them for display. An
 * item starts as choosing, becomes running through Started, and ends through End, after which it
 * no longer changes. Each accepted event updates the item first and then tells the listeners its
 * id, so they can look up the new state. A cancel only calls the stop callback given to Add; the
 * item ends when the engine reports back. Items are not removed, which lets an id double as a
 * position.
 */
#include "browser/DownloadList.h"

#include <algorithm>
#include <cstdio>

namespace browser {
namespace {

// The speed is measured over spans at least this long, so one burst does not swing it.
constexpr std::int64_t kSpeedSpanMs = 500;

bool IsGoing(DownloadState state) {
    return state == DownloadState::kChoosing || state == DownloadState::kRunning;
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
    constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " 字节";
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Stops at the last unit, so sizes beyond it just grow in TB. For 1572864 bytes the value goes
    // 1536 KB, then 1.5 MB.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

// The chosen file wins over the suggested name, and the URL stands in while neither is known.
std::string NameText(const DownloadItem& item) {
    if (item.path.empty()) {
        return item.name.empty() ? item.url : item.name;
    }
    const auto slash = item.path.rfind('/');
    return slash == std::string::npos ? item.path : item.path.substr(slash + 1);
}

std::string StateText(const DownloadItem& item) {
    switch (item.state) {
        case DownloadState::kChoosing:
            return "等待选择保存位置";
        case DownloadState::kRunning:
            return "正在下载";
        case DownloadState::kDone:
            return "已完成";
        case DownloadState::kFailed:
            return "失败：" + item.failure;
        case DownloadState::kCancelled:
            return "已取消";
    }
    return {};
}

std::string BytesText(const DownloadItem& item) {
    if (item.state == DownloadState::kDone) {
        return SizeText(item.received);
    }
    // A failed or cancelled download shows no size, even if some data had arrived.
    if (item.state != DownloadState::kRunning || (item.received == 0 && item.total == 0)) {
        return {};
    }
    if (item.total == 0) {
        return SizeText(item.received);
    }
    return SizeText(item.received) + " / " + SizeText(item.total);
}

std::string SpeedText(const DownloadItem& item) {
    if (item.state != DownloadState::kRunning || item.bytesPerSecond == 0) {
        return {};
    }
    return SizeText(item.bytesPerSecond) + "/秒";
}

std::optional<int> Percent(const DownloadItem& item) {
    if (item.state == DownloadState::kDone) {
        return 100;
    }
    if (item.total == 0) {
        return std::nullopt;
    }
    // The server's total can be lower than what arrives; the clamp keeps the result at 100 or
    // below. The division rounds down, so 999 of 1000 bytes shows 99.
    const std::uint64_t shown = std::min(item.received, item.total);
    return static_cast<int>(shown * 100 / item.total);
}

std::string RunningCountText(std::size_t running) {
    if (running == 0) {
        return {};
    }
    return "正在下载 " + std::to_string(running) + " 个文件";
}

DownloadList& DownloadList::Program() {
    static DownloadList list;
    return list;
}

int DownloadList::Add(const std::string& url, Stop stop) {
    DownloadItem item;
    // Ids start at 1 and equal the index plus one. Going, Find, End and StopOne rely on this, so
    // items and stops must grow together and never lose an entry.
    item.id = static_cast<int>(items.size()) + 1;
    item.url = url;
    items.push_back(std::move(item));
    stops.push_back(std::move(stop));
    Notify(items.back().id);
    return items.back().id;
}

void DownloadList::Named(int id, const std::string& name) {
    DownloadItem* const item = Going(id);
    if (item == nullptr || item->state != DownloadState::kChoosing) {
        return;
    }
    item->name = name;
    Notify(id);
}

// The gate for changes: an unknown id or an ended download gives null, which callers take as
// nothing to do. The pointer goes into the vector, so it is good only until the next Add.
DownloadItem* DownloadList::Going(int id) {
    if (id < 1 || static_cast<std::size_t>(id) > items.size()) {
        return nullptr;
    }
    DownloadItem& item = items[static_cast<std::size_t>(id) - 1];
    return IsGoing(item.state) ? &item : nullptr;
}

// Finds ended downloads too, unlike Going. Do not keep the pointer across an Add, which may move
// the items.
const DownloadItem* DownloadList::Find(int id) const {
    if (id < 1 || static_cast<std::size_t>(id) > items.size()) {
        return nullptr;
    }
    return &items[static_cast<std::size_t>(id) - 1];
}

void DownloadList::Started(int id, const std::string& path) {
    DownloadItem* const item = Going(id);
    if (item == nullptr || item->state != DownloadState::kChoosing) {
        return;
    }
    item->state = DownloadState::kRunning;
    item->path = path;
    Notify(id);
}

void DownloadList::Progress(int id, std::uint64_t received, std::uint64_t total,
                            std::int64_t nowMs) {
    DownloadItem* const item = Going(id);
    if (item == nullptr || item->state != DownloadState::kRunning) {
        return;
    }
    item->received = received;
    item->total = total;
    // The first report, or a clock that went back, only opens a new span; the speed shown stays as
    // it was.
    if (item->sampleMs < 0 || nowMs < item->sampleMs) {
        item->sampleMs = nowMs;
        item->sampleBytes = received;
    } else if (nowMs - item->sampleMs >= kSpeedSpanMs) {
        // A count that fell, as after a restart, counts as no gain; the unsigned subtraction would
        // otherwise wrap to a huge speed.
        const std::uint64_t gained =
            received >= item->sampleBytes ? received - item->sampleBytes : 0;
        // With a span opened at 1000 ms and 0 bytes, a report at 1400 ms leaves the speed alone,
        // and one at 1600 ms with 300000 bytes gives 300000 * 1000 / 600 = 500000 bytes per
        // second.
        item->bytesPerSecond = gained * 1000 / static_cast<std::uint64_t>(nowMs - item->sampleMs);
        item->sampleMs = nowMs;
        item->sampleBytes = received;
    }
    Notify(id);
}

void DownloadList::Finished(int id, const std::string& path) {
    DownloadItem* const item = Going(id);
    if (item == nullptr || item->state != DownloadState::kRunning) {
        return;
    }
    // Replaces the path given to Started, so the list shows the file name the engine ended with.
    // It is set before End because End notifies.
    item->path = path;
    End(id, DownloadState::kDone, {});
}

void DownloadList::Failed(int id, const std::string& reason) {
    End(id, DownloadState::kFailed, reason);
}

void DownloadList::Cancelled(int id) {
    End(id, DownloadState::kCancelled, {});
}

// The shared way out for all three endings. Since it goes through Going, the first ending wins and
// later ones are ignored; a failure or cancel is accepted while still choosing, too.
void DownloadList::End(int id, DownloadState state, const std::string& reason) {
    DownloadItem* const item = Going(id);
    if (item == nullptr) {
        return;
    }
    item->state = state;
    item->failure = reason;
    item->bytesPerSecond = 0;
    // Releases whatever the callback captured. The slot itself stays, so later ids still match
    // their positions.
    stops[static_cast<std::size_t>(id) - 1] = nullptr;
    Notify(id);
}

bool DownloadList::Cancel(int id) {
    return StopOne(id, false);
}

bool DownloadList::StopOne(int id, bool atExit) {
    if (Going(id) == nullptr) {
        return false;
    }
    // The engine may report the end from inside the call, which clears the stored one.
    const auto stop = stops[static_cast<std::size_t>(id) - 1];
    // Add accepts an empty callback, and calling an empty std::function would throw.
    if (!stop) {
        return false;
    }
    // The state is not touched here: true means the engine was asked, and the item counts as going
    // until Cancelled or another ending arrives.
    stop(atExit);
    return true;
}

void DownloadList::CancelAll() {
    // By index: a cancel reports back into the list.
    for (std::size_t i = 0; i < items.size(); ++i) {
        StopOne(items[i].id, true);
    }
}

// Downloads still waiting for a destination count as well.
std::size_t DownloadList::RunningCount() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(items, [](const DownloadItem& item) { return IsGoing(item.state); }));
}

int DownloadList::Subscribe(Listener listener) {
    listeners.emplace_back(nextToken, std::move(listener));
    return nextToken++;
}

// Tokens are handed out in rising order and not reused, so an old or unknown token removes
// nothing.
void DownloadList::Unsubscribe(int token) {
    std::erase_if(listeners, [token](const auto& entry) { return entry.first == token; });
}

// Working on a copy means a listener removed during the round may still be called once, and one
// added during it first hears the next event.
void DownloadList::Notify(int id) {
    // A listener may subscribe or unsubscribe while it is told.
    const auto told = listeners;
    for (const auto& [token, listener] : told) {
        listener(id);
    }
}

// Without a chooser the answer runs before this returns; a chooser takes over the answer and may
// call it later.
void DownloadList::Choose(int id, const std::string& folder, const std::string& name,
                          Answer answer) const {
    if (chooser) {
        chooser(id, folder, name, std::move(answer));
    } else {
        answer(folder + "/" + name);
    }
}

}  // namespace browser
