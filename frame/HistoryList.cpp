/*
 * Turns the stored visits into the rows of a list grouped by day. ReadHistoryEntries prepares each
 * entry once, with its day key and lower-case search text, so that HistoryRows can filter again
 * cheaply for every change of the search. HistoryRows expects the entries in order of visit, since
 * it adds a heading wherever the day changes.
 */
#include "frame/HistoryList.h"

#include <ctime>

#include "frame/ShownAddress.h"
#include "platform/UrlHistory.h"
#include "platform/UrlText.h"

namespace {

// localtime_r fills the caller's struct; localtime's shared one would not do, as entries are read
// off the UI thread.
std::tm LocalDay(std::int64_t when) {
    const std::time_t time = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

// tm_year counts from 1900 and tm_yday from 0: 17 December 2026 gives 126 * 1000 + 350 = 126350.
// tm_yday stays below 1000, so two days never share a key.
int DayKey(const std::tm& day) {
    return day.tm_year * 1000 + day.tm_yday;
}

bool SameDay(const std::tm& a, const std::tm& b) {
    return DayKey(a) == DayKey(b);
}

// The day before `day`, at its noon, so that a change of clocks cannot skip it.
std::tm DayBefore(std::tm day) {
    // On the 1st this gives day 0, which mktime turns into the last day of the month before.
    day.tm_mday -= 1;
    day.tm_hour = 12;
    day.tm_min = 0;
    day.tm_sec = 0;
    // Lets mktime find out whether summer time applies on that day.
    day.tm_isdst = -1;
    const std::time_t time = std::mktime(&day);
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

// The words are views into `search`, which must outlive them. Runs of blanks give no empty words:
// "ab  c" yields "ab" and "c".
std::vector<std::string_view> WordsOf(std::string_view search) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < search.size()) {
        const std::size_t blank = search.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? search.size() : blank;
        if (end > start) {
            words.push_back(search.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

}  // namespace

std::vector<HistoryEntry> ReadHistoryEntries(const std::string& historyPath) {
    std::vector<HistoryEntry> entries;
    for (platform::UrlHistory::Visited& visited : platform::UrlHistory::ReadVisited(historyPath)) {
        HistoryEntry entry;
        entry.shown = ShownAddress(visited.url);
        // Made before the title is moved away below. The newline keeps a word from matching across
        // the end of the title and the start of the address.
        entry.searched = platform::AsciiLower(visited.title + '\n' + entry.shown);
        entry.url = std::move(visited.url);
        entry.title = std::move(visited.title);
        entry.lastVisit = visited.lastVisit;
        entry.day = DayKey(LocalDay(visited.lastVisit));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string DayHeading(std::int64_t when, std::int64_t now) {
    static constexpr const char* kWeekdays[] = {"星期日", "星期一", "星期二", "星期三",
                                                "星期四", "星期五", "星期六"};
    const std::tm day = LocalDay(when);
    const std::tm today = LocalDay(now);
    if (SameDay(day, today)) {
        return "今天";
    }
    if (SameDay(day, DayBefore(today))) {
        return "昨天";
    }
    return std::to_string(day.tm_year + 1900) + "年" + std::to_string(day.tm_mon + 1) + "月" +
           std::to_string(day.tm_mday) + "日 " + kWeekdays[day.tm_wday];
}

std::vector<HistoryRow> HistoryRows(const std::vector<HistoryEntry>& entries,
                                    std::string_view search, std::int64_t now) {
    const std::string lowered = platform::AsciiLower(search);
    const std::vector<std::string_view> words = WordsOf(lowered);
    std::vector<HistoryRow> rows;
    int shownDay = 0;
    bool anyShown = false;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const HistoryEntry& entry = entries[index];
        bool matches = true;
        // An empty search has no words, so every entry matches.
        for (const std::string_view word : words) {
            if (entry.searched.find(word) == std::string::npos) {
                matches = false;
                break;
            }
        }
        if (!matches) {
            continue;
        }
        // `anyShown` gives the first match its heading whatever its day key is.
        if (!anyShown || entry.day != shownDay) {
            rows.push_back({DayHeading(entry.lastVisit, now), 0});
            shownDay = entry.day;
            anyShown = true;
        }
        rows.push_back({{}, index});
    }
    return rows;
}
