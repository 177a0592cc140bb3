#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UrlHistory;
}

// One address of the history window: where it is, as people read it, and when it was last
// visited, with what a search looks in made once.
struct HistoryEntry {
    std::string url;
    std::string shown;  // ShownAddress of url
    std::string title;
    std::int64_t lastVisit = 0;
    int day = 0;           // the local day of the last visit, as year * 1000 + day of the year
    std::string searched;  // title and shown address, ASCII letters in lower case
};

// What the window lists, the latest visit first, read from the history file: runs off the UI
// thread.
std::vector<HistoryEntry> ReadHistoryEntries(const std::string& historyPath);

// A row of the window: a day's heading ("今天", "昨天", "2026年12月17日 星期四") or an entry.
struct HistoryRow {
    std::string heading;    // empty for an entry
    std::size_t entry = 0;  // index into the entries, for an entry's row
};

// The rows for the entries (latest first) that hold every blank-separated word of the search,
// in their title or address, ASCII letters in either case; each day's rows under its heading,
// days told by the local time of `now`.
std::vector<HistoryRow> HistoryRows(const std::vector<HistoryEntry>& entries,
                                    std::string_view search, std::int64_t now);

// The heading of the local day of `when`, seen on the local day of `now`.
std::string DayHeading(std::int64_t when, std::int64_t now);
