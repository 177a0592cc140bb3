/*
 * Checks what a history stores, how it ranks suggestions, and what it forgets, through its public
 * calls and the files it leaves. Most tests open a history on the fixture's clock, add typed
 * addresses and visits at chosen times, and compare the suggestions in order. The ranking tests
 * share one seeded set of addresses, while the others start from an empty file. Several reopen the
 * history at the end to see that the file holds the same as the running one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/unit/history/HistoryFixture.h"

namespace historytest {
namespace {

using UrlList = std::vector<std::string>;

const std::string kTypedRecent =
    "https://www.exalted.com/page";                       // typed 2x, visited 1x, 2 days ago
const std::string kTypedOld = "http://www.example.org/";  // typed once, 10 days ago
const std::string kFrequent = "https://example.com/a";    // visited 5x today
const std::string kStale = "http://exactly.net/";         // visited 20x, 200 days ago
const std::string kWwwLike = "http://wwwhat.org/";        // host starts "www" but not "www."
const std::string kFtp = "ftp://files.example.org/";
const std::string kMixedCase = "https://Mixed.Case.org/Path";

// Seeds addresses that differ in age, in use and in whether they were typed, so that each ranking
// rule has a pair to tell apart.
class SeededHistory : public HistoryTest {
  protected:
    void SetUp() override {
        HistoryTest::SetUp();
        Open();
        Use(kTypedRecent, 2, 2, 1);
        Use(kTypedOld, 10, 1, 0);
        Use(kFrequent, 0, 0, 5);
        Use(kStale, 200, 0, 20);
        Use(kWwwLike, 0, 0, 1);
        Use(kFtp, 0, 0, 1);
        Use(kMixedCase, 0, 0, 1);
        // Use leaves the clock in the past, so it is set back to today before the tests ask for
        // suggestions.
        now = kToday;
    }

    // Sets the clock back and leaves it there. The typed uses are recorded before the visits, all
    // at the same moment.
    void Use(const std::string& url, int daysAgo, int typed, int visits) {
        now = kToday - std::chrono::hours(24 * daysAgo);
        for (int time = 0; time < typed; ++time) {
            history->AddTyped(url);
        }
        for (int time = 0; time < visits; ++time) {
            history->AddVisit(url, "title");
        }
    }
};

struct RankCase {
    std::string typed;
    UrlList expected;
};

// GoogleTest finds this by overload and prints the typed text as the case's name in failures.
void PrintTo(const RankCase& rank, std::ostream* out) {
    *out << '"' << rank.typed << '"';
}

class Ranking : public SeededHistory, public ::testing::WithParamInterface<RankCase> {};

TEST_P(Ranking, TypedFirstThenFrecency) {
    EXPECT_EQ(Urls(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, Ranking,
    ::testing::Values(
        // Typed addresses lead even over more used ones; among the rest, five visits today
        // beat twenty half a year ago.
        RankCase{"exa", {kTypedRecent, kTypedOld, kFrequent, kStale}},
        RankCase{"EXA", {kTypedRecent, kTypedOld, kFrequent, kStale}},
        RankCase{"www.exa", {kTypedRecent, kTypedOld}}, RankCase{"example", {kTypedOld, kFrequent}},
        RankCase{"example.org/", {kTypedOld}}, RankCase{"www", {kTypedRecent, kTypedOld, kWwwLike}},
        RankCase{"https://exa", {kTypedRecent, kFrequent}},
        RankCase{"https://www.exa", {kTypedRecent}}, RankCase{"HTTP://WWW.EXAMPLE", {kTypedOld}},
        RankCase{"http:", {kTypedOld, kStale, kWwwLike}},
        RankCase{"http:/", {kTypedOld, kStale, kWwwLike}}, RankCase{"ftp:", {kFtp}},
        // The letters of a scheme alone do not match every address of that scheme.
        RankCase{"h", {}}, RankCase{"MIXED.case.org/P", {kMixedCase}},
        RankCase{"mixed.case.org/p", {}}, RankCase{"zzz", {}}, RankCase{"", {}}));

TEST_F(SeededHistory, SuggestionsSayWhetherTheyWereTyped) {
    const auto found = history->Suggest("exa", 12);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[0].typed);
    EXPECT_TRUE(found[1].typed);
    // The third is the address visited five times today, the first in the ranking that was never
    // typed.
    EXPECT_FALSE(found[2].typed);
    EXPECT_EQ(found[2].title, "title");
}

TEST_F(HistoryTest, AnAddressMatchedSeveralWaysComesOnce) {
    Open();
    const std::string url = "http://www.wwwx.org/";
    history->AddTyped(url);
    history->AddVisit(url, "");
    history->AddVisit(url, "");
    EXPECT_EQ(Urls("www"), UrlList{url});
    EXPECT_EQ(Urls("http://www"), UrlList{url});
}

TEST_F(HistoryTest, TheLimitKeepsTheBestRanked) {
    Open();
    for (int site = 1; site <= 30; ++site) {
        // Site 1 gets one visit and site 30 gets thirty, all at the same time, so the count alone
        // decides the order.
        for (int visit = 0; visit < site; ++visit) {
            history->AddVisit("http://site" + std::to_string(site) + ".example/", "");
        }
    }
    UrlList expected;
    // Sites 30 down to 19, which makes the twelve that the limit allows.
    for (int site = 30; site > 18; --site) {
        expected.push_back("http://site" + std::to_string(site) + ".example/");
    }
    EXPECT_EQ(Urls("site", 12), expected);
}

// The prefix is typed to look the address up again; kept says whether it should be found.
struct StoreCase {
    std::string url;
    std::string prefix;
    bool kept;
};

// Cut to 40 bytes because some of the addresses are over 8 KiB long.
void PrintTo(const StoreCase& store, std::ostream* out) {
    *out << '"' << store.url.substr(0, 40) << '"';
}

class Storing : public HistoryTest, public ::testing::WithParamInterface<StoreCase> {};

// Storable must agree with what is really stored, and neither typing nor visiting may bring in an
// address it rejects.
TEST_P(Storing, KeepsOnlyAddressesWorthSuggesting) {
    Open();
    history->AddTyped(GetParam().url);
    history->AddVisit(GetParam().url, "title");
    EXPECT_EQ(UrlHistory::Storable(GetParam().url), GetParam().kept);
    const UrlList expected = GetParam().kept ? UrlList{GetParam().url} : UrlList{};
    EXPECT_EQ(Urls(GetParam().prefix), expected);
}

// Pads with letters to exactly the given size, which must be at least the 20 bytes of the base or
// the address itself would be cut.
std::string UrlOfSize(std::size_t size) {
    std::string url = "http://long.example/";
    url.resize(size, 'a');
    return url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Storing,
    ::testing::Values(
        StoreCase{"about:blank", "about", false}, StoreCase{"ABOUT:BLANK", "about", false},
        StoreCase{"tabrino://", "tabrino", false}, StoreCase{"tabrino://start/", "tabrino", false},
        StoreCase{"data:text/html,<p>hi</p>", "data", false},
        StoreCase{"javascript:alert(1)", "javascript", false},
        StoreCase{"  JavaScript:alert(1)", "javascript", false},
        StoreCase{"http://exa\nmple.org/", "exa", false},
        StoreCase{"http://example.org/\x7f", "example", false},
        StoreCase{"http://example.org/\xff", "example", false},
        StoreCase{"http://example.org/\xc0\xaf", "example", false}, StoreCase{"   ", " ", false},
        StoreCase{UrlOfSize(8 * 1024 + 1), "long", false},
        StoreCase{UrlOfSize(8 * 1024), "long", true},
        StoreCase{"https://about.example/", "about", true},
        StoreCase{"http://tabrino.example/", "tabrino", true},
        StoreCase{"http://\xe4\xbe\x8b\xe5\xad\x90.example/", "\xe4\xbe\x8b", true}));

TEST_F(HistoryTest, TitlesFollowThePage) {
    Open();
    const std::string url = "http://example.org/";
    history->AddVisit(url, "First");
    history->SetTitle(url, "Second");
    // A visit without a title must not wipe out the one already known.
    history->AddVisit(url, "");
    const auto found = history->Suggest("example", 12);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Second");
    EXPECT_EQ(found[0].url, url);

    // Giving a title to an address not in the history does not add it.
    history->SetTitle("http://unknown.example/", "Unknown");
    EXPECT_TRUE(Urls("unknown").empty());
}

TEST_F(HistoryTest, LongTitlesAreCutOnACharacterBoundary) {
    Open();
    std::string title;
    for (int character = 0; character < 600; ++character) {
        title += "\xe9\xa1\xb5";  // three bytes each
    }
    history->AddVisit("http://example.org/", title);
    const auto found = history->Suggest("example", 12);
    ASSERT_EQ(found.size(), 1u);
    // The title has 1800 bytes. 1023 bytes are 341 whole characters, and one byte more would split
    // the next one.
    EXPECT_EQ(found[0].title, title.substr(0, 1023));
}

// The address box's drop-down: typed addresses only, the latest used first, bounded.
TEST_F(HistoryTest, TypedAddressesComeNewestFirstWithinTheLimit) {
    Open();
    history->AddTyped("http://old.example/");
    now += 1h;
    history->AddVisit("http://visited.example/", "");
    history->AddTyped("http://new.example/");
    now += 1h;
    history->AddTyped("http://again.example/");
    now += 1h;
    // Typing an old address again moves it to the front instead of listing it twice.
    history->AddTyped("http://old.example/");
    EXPECT_EQ(history->TypedAddresses(10),
              (std::vector<std::string>{"http://old.example/", "http://again.example/",
                                        "http://new.example/"}));
    EXPECT_EQ(history->TypedAddresses(2).size(), 2u);
    EXPECT_TRUE(history->TypedAddresses(0).empty());
}

// What the history window lists, read beside the writer; and what it deletes goes everywhere.
TEST_F(HistoryTest, VisitedAddressesComeLatestFirstAndRemovedOnesGoEverywhere) {
    Open();
    history->AddVisit("http://a.example/", "甲");
    now += 1h;
    history->AddVisit("http://b.example/", "乙");
    now += 1h;
    history->AddTyped("http://typed-only.example/");
    // The second visit puts this address ahead of b.example, and its empty title keeps the first
    // one.
    history->AddVisit("http://a.example/", "");
    const auto visited = UrlHistory::ReadVisited(path);
    // The address that was typed but never visited is not listed.
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].url, "http://a.example/");
    EXPECT_EQ(visited[0].title, "甲");
    EXPECT_EQ(visited[0].lastVisit, std::chrono::system_clock::to_time_t(now));
    EXPECT_EQ(visited[1].url, "http://b.example/");

    // Now both typed and visited, so removing it has to take it out of the visited list, the
    // suggestions and the typed list.
    history->AddTyped("http://a.example/");
    // The unknown address in the list must not keep the other from being removed.
    history->Remove({"http://a.example/", "http://unknown.example/"});
    ASSERT_EQ(UrlHistory::ReadVisited(path).size(), 1u);
    EXPECT_TRUE(Urls("a.example").empty());
    EXPECT_EQ(history->TypedAddresses(10), std::vector<std::string>{"http://typed-only.example/"});
    // Reopened, the file holds the same.
    Open();
    EXPECT_EQ(UrlHistory::ReadVisited(path).size(), 1u);
    // A path with no file gives an empty list.
    EXPECT_TRUE(UrlHistory::ReadVisited(path + ".none").empty());
}

// Reads the raw bytes, so that text left behind in unused parts of a database file is seen as
// well.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(HistoryTest, ClearForgetsEverythingAndLeavesNoTraceInTheFiles) {
    Open();
    for (int visit = 0; visit < 50; ++visit) {
        history->AddVisit("http://secret-marker.example/" + std::to_string(visit), "secret title");
    }
    history->AddTyped("http://typed-marker.example/");
    ASSERT_FALSE(Urls("secret").empty());

    ASSERT_TRUE(history->Clear());
    EXPECT_TRUE(Urls("secret").empty());
    EXPECT_TRUE(Urls("typed").empty());
    // The history is still open here, so its log is searched along with the main file. "marker"
    // occurs in both kinds of address added above.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string text = FileText(entry.path());
        EXPECT_EQ(text.find("marker"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("secret title"), std::string::npos) << entry.path();
    }

    history->AddVisit("http://after.example/", "");
    EXPECT_EQ(Urls("after"), UrlList{"http://after.example/"});
    Open();
    EXPECT_TRUE(Urls("secret").empty());
    EXPECT_EQ(Urls("after"), UrlList{"http://after.example/"});
}

// The closing slash ends the number, so address 1 is not a prefix of address 10.
std::string Numbered(const std::string& base, int number) {
    return base + std::to_string(number) + "/";
}

// 5 typed and 100 visited addresses against a bound of 50 means 55 must go. The typed ones stay
// although they are 100 days older, so visits 0 to 54 are dropped and 55 to 99 remain.
TEST_F(HistoryTest, TheOldestOnlyVisitedAddressesGoFirstBeyondTheBound) {
    Open(50);
    now = kToday - 100 * 24h;
    for (int typed = 0; typed < 5; ++typed) {
        history->AddTyped(Numbered("http://typed.example/", typed));
    }
    for (int visit = 0; visit < 100; ++visit) {
        now = kToday + visit * 1min;
        history->AddVisit(Numbered("http://visited.example/", visit), "");
    }

    UrlList expected;
    for (int typed = 0; typed < 5; ++typed) {
        expected.push_back(Numbered("http://typed.example/", typed));
    }
    for (int visit = 55; visit < 100; ++visit) {
        expected.push_back(Numbered("http://visited.example/", visit));
    }
    auto kept = Urls("http:", 1000);
    // Both lists are sorted because only what was kept matters here, not its rank.
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);

    // The bound must hold for the reopened file too.
    Open(50);
    EXPECT_EQ(Urls("http:", 1000).size(), 50u);
}

// With nothing but typed addresses, the oldest of them go: of 0 to 59 the first ten are dropped.
// The rest come latest first, from 59 down to 10.
TEST_F(HistoryTest, TypedAddressesAreBoundedToo) {
    Open(50);
    for (int typed = 0; typed < 60; ++typed) {
        now = kToday + typed * 1min;
        history->AddTyped(Numbered("http://typed.example/", typed));
    }
    const auto kept = Urls("typed", 1000);
    ASSERT_EQ(kept.size(), 50u);
    EXPECT_EQ(kept.front(), Numbered("http://typed.example/", 59));
    EXPECT_EQ(kept.back(), Numbered("http://typed.example/", 10));
}

TEST_F(HistoryTest, OpenFailsOnlyWhereNoFileCanBeMade) {
    // A plain file stands where a directory is needed, so no database can be created below it.
    std::ofstream(dir / "plain") << "not a directory";
    EXPECT_EQ(OpenAt((dir / "plain" / "history.sqlite").string()), nullptr);

    // Missing folders on the way, by contrast, are created.
    const auto nested = dir / "new" / "folders" / "history.sqlite";
    EXPECT_NE(OpenAt(nested.string()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(HistoryTest, OnlyTheUserCanReadTheFiles) {
    Open();
    history->AddVisit("http://example.org/", "");
    // The log is checked while the history is open, since SQLite normally deletes it when the last
    // connection closes. The fixture's mask of 022 takes away no read rights, so the history
    // itself has to limit them.
    for (const auto& file : {path, path + "-wal"}) {
        const auto permissions = std::filesystem::status(file).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
    }
}

TEST(UrlHistoryPath, LivesInTheUsersDataDirectory) {
    const char* const saved = getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. After that, the pointer
    // only tells whether the variable was set, so that an unset one is removed again and not left
    // empty.
    const std::string before = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(UrlHistory::DefaultPath(), "/data/home/Zentrop/Tabrino/history.sqlite");
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace historytest
