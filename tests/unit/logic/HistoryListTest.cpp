/*
 * Checks how visited pages are listed under day headings and narrowed by a search. Most tests
 * build entries by hand around the fixed time kNow, so the headings are known in advance. The last
 * one writes a real history file and reads it back, which also covers the readable form of the
 * address. The fixture sets the time zone before any entry is made, because both the entries' days
 * and the headings come from local time.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/HistoryList.h"
#include "platform/UrlHistory.h"

namespace {

// Days are told by the local time; the test's is UTC+8, where a UTC date is not the day.
class HistoryListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* const zone = getenv("TZ");
        // Copied into a string, because setenv may invalidate the pointer that getenv returned.
        savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "Asia/Shanghai", 1);
        // localtime_r need not look at TZ again by itself, so the change is applied here, and once
        // more after restoring.
        tzset();
    }
    void TearDown() override {
        if (savedZone) {
            setenv("TZ", savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Empty when TZ was not set at all. That differs from an empty value, so TearDown then removes
    // the variable.
    std::optional<std::string> savedZone;
};

// 2026-12-19 10:00 in Shanghai.
constexpr std::int64_t kNow = 1797645600;
constexpr std::int64_t kHour = 3600;

HistoryEntry Entry(const std::string& url, const std::string& title, std::int64_t when) {
    HistoryEntry entry;
    entry.url = url;
    entry.shown = url;
    entry.title = title;
    entry.lastVisit = when;
    const std::time_t time = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&time, &local);
    // One number per calendar day: 19 December 2026 has tm_year 126 and tm_yday 352, giving
    // 126352. The day of the year stays below 1000, so two years never overlap.
    entry.day = local.tm_year * 1000 + local.tm_yday;
    // Lower-cases ASCII only and leaves the bytes of Chinese characters alone. The line break
    // between title and address keeps a search word from matching across the two.
    for (char c : title + '\n' + url) {
        entry.searched += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return entry;
}

// What the rows show: a heading, or an entry's title.
std::vector<std::string> Shown(const std::vector<HistoryEntry>& entries,
                               const std::string& search) {
    std::vector<std::string> shown;
    for (const HistoryRow& row : HistoryRows(entries, search, kNow)) {
        // row.entry is an index into the same list that was given to HistoryRows, and is used only
        // for rows without a heading.
        shown.push_back(row.heading.empty() ? entries[row.entry].title : "# " + row.heading);
    }
    return shown;
}

// Now is 10:00, so 10 hours back is still today at 00:00, and 11 hours back is yesterday at 23:00.
// Yesterday in turn ends between 34 and 35 hours back.
TEST_F(HistoryListTest, DaysAreHeadedTodayYesterdayThenByDate) {
    const struct {
        std::int64_t when;
        const char* heading;
    } cases[] = {
        {kNow, "今天"},
        {kNow - 10 * kHour, "今天"},  // 00:00 local, 16:00 the day before in UTC
        {kNow - 11 * kHour, "昨天"},
        {kNow - 34 * kHour, "昨天"},
        {kNow - 35 * kHour, "2026年12月17日 星期四"},
        {kNow - 365 * 24 * kHour, "2025年12月19日 星期五"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(DayHeading(c.when, kNow), c.heading);
    }
}

// Every word must occur, in any order, in the title or the address. A day without a match loses
// its heading, and headings are not searched themselves: "今天" finds nothing.
TEST_F(HistoryListTest, SearchKeepsEntriesWithEveryWordUnderTheirDaysHeading) {
    const std::vector<HistoryEntry> entries = {
        Entry("http://news.example/", "新闻首页", kNow),
        Entry("http://mail.example/", "Mail Inbox", kNow - kHour),
        Entry("http://news.example/world", "国际新闻 World", kNow - 20 * kHour),
        Entry("http://old.example/%E6%96%B0", "Old", kNow - 60 * kHour),
    };
    const struct {
        const char* search;
        std::vector<std::string> shown;
    } cases[] = {
        {"",
         {"# 今天", "新闻首页", "Mail Inbox", "# 昨天", "国际新闻 World", "# 2026年12月16日 星期三",
          "Old"}},
        {"新闻", {"# 今天", "新闻首页", "# 昨天", "国际新闻 World"}},
        {"MAIL", {"# 今天", "Mail Inbox"}},
        {"  world   新闻 ", {"# 昨天", "国际新闻 World"}},
        {"news world", {"# 昨天", "国际新闻 World"}},
        {"old.example", {"# 2026年12月16日 星期三", "Old"}},
        {"新闻 mail", {}},
        {"今天", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(Shown(entries, c.search), c.shown);
    }
}

// The entries as read from the file: a Chinese address is found by the characters people read.
TEST_F(HistoryListTest, EntriesReadFromTheFileAreFoundByTheirReadableAddress) {
    char pattern[] = "/tmp/tabrino-history-list-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string path = (dir / "history.sqlite").string();
    {
        // The inner block ends the history object's life before the same file is read below.
        const auto history = platform::UrlHistory::Open(path);
        ASSERT_NE(history, nullptr);
        history->AddVisit("http://x.example/%E6%90%9C%E7%B4%A2?q=1", "Search");
        history->AddVisit("http://y.example/", "Other");
    }
    const std::vector<HistoryEntry> entries = ReadHistoryEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    // The newest visit comes first, so the page added first is at index 1.
    EXPECT_EQ(entries[1].shown, "http://x.example/搜索?q=1");
    // Visited at the real time: under the heading of that day.
    EXPECT_EQ(Shown(entries, "搜索"),
              (std::vector<std::string>{"# " + DayHeading(entries[1].lastVisit, kNow), "Search"}));
    std::filesystem::remove_all(dir);
}

}  // namespace
