/*
 * Exercises the text format that holds a browsing session, from the string codec up to files on
 * disk. A well-formed sample is decoded and encoded again, and damaged variants must each be
 * refused whole. Where the decoder refuses input past a limit, the encoder drops or trims it, so
 * other tests compare what survives encoding. The rest covers how a file's owner is recognised as
 * running and how real files are written, replaced and set aside.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "platform/SessionFile.h"

namespace {

using platform::DecodeSession;
using platform::EncodeSession;
using platform::Session;
using platform::SessionPage;
using sessiontest::ReadAll;
using sessiontest::TempDirTest;
using sessiontest::ThreePages;
using sessiontest::WriteText;

// Kept in the encoder's own spelling, since it must encode back byte for byte. Tabs split the
// fields, so a tab inside a title is escaped. The active line is a zero-based index, here the
// second page, and the end line repeats the counts: two pages, one closed.
constexpr const char* kGood =
    "tabrino-session 1\n"
    "owner\t4242\t987654\t0f1e-2d3c\n"
    "active\t1\n"
    "page\thttp://127.0.0.1/a\t甲\\t\\\\\\x01\tQUJD\n"
    "page\thttps://example.org/\t\t\n"
    "closed\tabout:blank\tgone\tAA==\n"
    "end\t2\t1\n";

TEST(SessionFileTest, ReadsAWellFormedFile) {
    const auto session = DecodeSession(kGood);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->owner, (platform::SessionOwner{4242, 987654, "0f1e-2d3c"}));
    ASSERT_EQ(session->pages.size(), 2U);
    EXPECT_EQ(session->pages[0], (SessionPage{"http://127.0.0.1/a", "甲\t\\\x01", "ABC"}));
    EXPECT_EQ(session->pages[1], (SessionPage{"https://example.org/", "", ""}));
    EXPECT_EQ(session->active, 1U);
    EXPECT_EQ(session->closed,
              (std::vector<SessionPage>{{"about:blank", "gone", std::string(1, '\0')}}));
    EXPECT_EQ(EncodeSession(*session), kGood);
}

TEST(SessionFileTest, RoundTripsTitlesAndHistoriesOfEveryShape) {
    Session session = ThreePages(2);
    session.owner = {17, 123456789012, "8c1f4b7e-55aa-4d1e-9a0b-3f2e1d0c9b8a"};
    session.pages[0].title = "tab\tline\nreturn\rback\\slash\x7f\x1b 标题";
    // Lengths 0 to 4 cover each base64 ending: 3 bytes fill a group, 1 and 4 need two padding
    // signs, and 2 needs one.
    for (std::size_t length = 0; length < 5; ++length) {
        session.pages[1].history = std::string(length, '\xA5');
        session.closed = {{"tabrino://start/", "起始页", std::string(length, '\0')}};
        const auto decoded = DecodeSession(EncodeSession(session));
        ASSERT_TRUE(decoded.has_value()) << length;
        EXPECT_EQ(*decoded, session) << length;
    }
}

struct DamageCase {
    const char* name;
    std::string text;
};

// Changes the first match only. When from is absent, find returns npos and replace throws
// std::out_of_range, so a case cannot quietly run on undamaged text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, IsRefused) {
    EXPECT_FALSE(DecodeSession(GetParam().text).has_value());
}

// The end line agrees with the number of page lines, so a refusal comes from the page limit and
// not from a wrong count.
std::string ManyPages(std::size_t count) {
    std::string text = "tabrino-session 1\nowner\t1\t1\t\nactive\t0\n";
    for (std::size_t n = 0; n < count; ++n) {
        text += "page\thttp://127.0.0.1/" + std::to_string(n) + "\t\t\n";
    }
    return text + "end\t" + std::to_string(count) + "\t0\n";
}

// Rows made from kGood carry one kind of damage each, so a refusal has one cause; PageAfterClosed
// raises the end count to 3 to leave the order alone at fault. AB== holds the same zero byte as
// AA== but sets one of the four unused bits. HistoryPastItsBound builds the shortest run of whole
// base64 groups beyond the limit: a limit of 9 would give (9 + 3) / 3 * 4 = 16 letters, or 12
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFileTest,
    ::testing::Values(
        DamageCase{"Empty", ""},
        DamageCase{"Binary", std::string("\x7f"
                                         "ELF\0\0\x01\xff\n",
                                         9)},
        DamageCase{"NulInTitle", Replaced(kGood, "gone", std::string("go\0ne", 5))},
        DamageCase{"NewerVersion", Replaced(kGood, "session 1", "session 2")},
        DamageCase{"NoEnd", Replaced(kGood, "end\t2\t1\n", "")},
        DamageCase{"EndCountsWrong", Replaced(kGood, "end\t2\t1", "end\t3\t1")},
        DamageCase{"AfterEnd", std::string(kGood) + "page\thttp://x/\t\t\n"},
        DamageCase{"ActiveNotANumber", Replaced(kGood, "active\t1", "active\tone")},
        DamageCase{"ActivePastPages", Replaced(kGood, "active\t1", "active\t2")},
        DamageCase{"NegativePid", Replaced(kGood, "4242", "-4242")},
        DamageCase{"LeadingZero", Replaced(kGood, "4242", "04242")},
        DamageCase{"NegativeZeroNoOwner",
                   "tabrino-session 1\nowner\t-0\t0\t\nactive\t0\nend\t0\t0\n"},
        DamageCase{"PidOverflows", Replaced(kGood, "4242", "99999999999999999999999")},
        DamageCase{"BootIdNotHex", Replaced(kGood, "0f1e-2d3c", "$(rm -rf)")},
        DamageCase{"MissingField", Replaced(kGood, "\t\t\n", "\t\n")},
        DamageCase{"ExtraField", Replaced(kGood, "QUJD\n", "QUJD\textra\n")},
        DamageCase{"UnknownLine", Replaced(kGood, "closed\t", "window\t")},
        DamageCase{"PageAfterClosed",
                   Replaced(kGood, "end\t2\t1", "page\thttp://x/\t\t\nend\t3\t1")},
        DamageCase{"Base64Unpadded", Replaced(kGood, "AA==", "AA")},
        DamageCase{"Base64LooseBits", Replaced(kGood, "AA==", "AB==")},
        DamageCase{"Base64Junk", Replaced(kGood, "QUJD", "QU*D")},
        DamageCase{"UnknownEscape", Replaced(kGood, "gone", "go\\qne")},
        DamageCase{"EscapedPrintable", Replaced(kGood, "gone", "go\\x41ne")},
        DamageCase{"EscapeCutShort", Replaced(kGood, "gone", "gone\\x0")},
        DamageCase{"InvalidUtf8Title", Replaced(kGood, "gone", "go\xC3ne")},
        DamageCase{"TitleTooLong", Replaced(kGood, "gone", std::string(1025, 'x'))},
        DamageCase{"JavascriptUrl", Replaced(kGood, "http://127.0.0.1/a", "javascript:alert(1)")},
        DamageCase{"FileUrl", Replaced(kGood, "http://127.0.0.1/a", "file:///etc/passwd")},
        DamageCase{"DataUrl",
                   Replaced(kGood, "about:blank", "data:text/html,<script>x()</script>")},
        DamageCase{"UrlTooLong",
                   Replaced(kGood, "http://127.0.0.1/a", "http://x/" + std::string(8192, 'a'))},
        DamageCase{"ThousandsOfTabs", ManyPages(3000)},
        DamageCase{"HistoryPastItsBound",
                   Replaced(kGood, "QUJD",
                            std::string((platform::kMaxHistoryStateBytes + 3) / 3 * 4, 'A'))},
        DamageCase{"Huge",
                   Replaced(kGood, "QUJD", std::string(platform::kMaxSessionFileBytes, 'A'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionFileTest, RefusesEveryFileCutShort) {
    const std::string text = EncodeSession(ThreePages());
    // The longest cut lacks just the final newline, so a complete-looking end line without it must
    // be refused too.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(DecodeSession(text.substr(0, length)).has_value()) << length;
    }
}

// Pins the page limit as inclusive. A reader with a lower limit than the writer would refuse a
// full session.
TEST(SessionFileTest, ReadsAsManyPagesAsItWrites) {
    EXPECT_TRUE(DecodeSession(ManyPages(platform::kMaxSessionPages)).has_value());
    EXPECT_FALSE(DecodeSession(ManyPages(platform::kMaxSessionPages + 1)).has_value());
}

struct UrlCase {
    const char* url;
    bool restorable;
};

class RestorableUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RestorableUrlTest, KeepsOnlyWebPagesAndOurOwn) {
    EXPECT_EQ(platform::IsRestorableUrl(GetParam().url), GetParam().restorable) << GetParam().url;
}

// The scheme alone does not decide. Its letter case is ignored, but http needs something after the
// slashes, a space or newline in the path is refused, and about and tabrino pass for blank and
// start, not for config and error.
INSTANTIATE_TEST_SUITE_P(
    Table, RestorableUrlTest,
    ::testing::Values(UrlCase{"http://127.0.0.1:8000/x", true},
                      UrlCase{"HTTPS://Example.org/", true}, UrlCase{"about:blank", true},
                      UrlCase{"tabrino://start/", true}, UrlCase{"http://", false},
                      UrlCase{"", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"JavaScript:alert(1)", false}, UrlCase{"data:text/html,hi", false},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"tabrino://error/?u=x", false},
                      UrlCase{"about:config", false}, UrlCase{"ftp://example.org/", false},
                      UrlCase{"view-source:http://a/", false}, UrlCase{"http://a/b c", false},
                      UrlCase{"http://a/\nb", false}));

TEST(SessionFileTest, StoresOnlyRestorablePagesAndTheActiveOneFollows) {
    Session session;
    session.pages = {{"file:///tmp/x.html", "", ""},
                     {"http://a/", "a", ""},
                     {"javascript:void(0)", "", ""},
                     {"http://b/", "b", ""}};
    session.closed = {{"data:,x", "", ""}, {"http://c/", "c", ""}};
    // The active index becomes the number of kept pages before it, capped at the last one. Pages 1
    // and 3 are kept, so 2, a dropped page with one kept page before it, becomes 1, and 99 would
    // give 2 but is capped to 1.
    const std::vector<std::pair<std::size_t, std::size_t>> activeCases = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {99, 1}};
    for (const auto& [before, after] : activeCases) {
        session.active = before;
        const auto decoded = DecodeSession(EncodeSession(session));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->pages,
                  (std::vector<SessionPage>{{"http://a/", "a", ""}, {"http://b/", "b", ""}}));
        EXPECT_EQ(decoded->active, after) << before;
        EXPECT_EQ(decoded->closed, (std::vector<SessionPage>{{"http://c/", "c", ""}}));
    }
}

TEST(SessionFileTest, BoundsPagesClosedPagesAndTitles) {
    Session session;
    for (int n = 0; n < 3000; ++n) {
        session.pages.push_back({"http://127.0.0.1/" + std::to_string(n), "", ""});
        session.closed.push_back({"http://127.0.0.1/closed/" + std::to_string(n), "", ""});
    }
    session.active = 2000;
    // An invalid byte and 400 three-byte characters: the byte goes, the text is cut at a whole
    // character.
    session.pages[0].title = "\xff";
    for (int n = 0; n < 400; ++n) {
        session.pages[0].title += "汉";
    }
    const auto stored = platform::Restorable(session);
    // Pages are cut from the end, so the first one survives with its title. Closed pages are cut
    // from the front, because the newest sit at the back.
    ASSERT_EQ(stored.pages.size(), platform::kMaxSessionPages);
    EXPECT_EQ(stored.active, platform::kMaxSessionPages - 1);
    // The 400 characters take 1200 bytes. 341 of them fill 1023, and one more would reach 1026,
    // while a title of 1025 is already refused on reading.
    EXPECT_EQ(stored.pages[0].title.size(), 1023U);
    EXPECT_EQ(stored.pages[0].title.substr(0, 3), "汉");
    ASSERT_EQ(stored.closed.size(), platform::kMaxClosedPages);
    EXPECT_EQ(stored.closed.back().url, "http://127.0.0.1/closed/2999");
    EXPECT_EQ(DecodeSession(EncodeSession(session)), stored);
}

TEST(SessionFileTest, LeavesOutHistoriesThatWouldTakeTheFilePastItsBound) {
    Session session;
    // Each fits its own bound; together they pass the file's.
    const std::string big(platform::kMaxHistoryStateBytes, 'h');
    // Raw, these histories pass the file limit by more than three of them, before base64 adds a
    // third. The page count must stay within kMaxSessionPages, or pages would be dropped too.
    const std::size_t pages = platform::kMaxSessionFileBytes / big.size() + 4;
    for (std::size_t n = 0; n < pages; ++n) {
        session.pages.push_back({"http://127.0.0.1/" + std::to_string(n), "", big});
    }
    session.pages.push_back({"http://127.0.0.1/small", "", "small"});
    const std::string text = EncodeSession(session);
    EXPECT_LE(text.size(), platform::kMaxSessionFileBytes);
    const auto decoded = DecodeSession(text);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->pages.size(), pages + 1);
    EXPECT_EQ(decoded->pages[0].history, big);
    // A history that does not fit is left out on its own and its page stays. The small one after
    // it is still stored, so the writer must go on after a skip.
    EXPECT_EQ(decoded->pages[pages - 1].history, "");
    EXPECT_EQ(decoded->pages[pages].history, "small");
}

TEST(SessionFileTest, LeavesOutAPageHistoryPastItsOwnBound) {
    Session session = ThreePages(0);
    // The limit is inclusive: this size stays, and one byte more empties the history, for open and
    // closed pages alike.
    const std::string fits(platform::kMaxHistoryStateBytes, 'f');
    session.pages[0].history = fits;
    session.pages[1].history = fits + "x";
    session.closed = {{"http://127.0.0.1/closed", "", fits + "x"}};
    const auto decoded = DecodeSession(EncodeSession(session));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pages[0].history, fits);
    EXPECT_EQ(decoded->pages[1].history, "");
    EXPECT_EQ(decoded->pages[1].url, session.pages[1].url);
    ASSERT_EQ(decoded->closed.size(), 1U);
    EXPECT_EQ(decoded->closed[0].history, "");
}

struct StatCase {
    const char* name;
    std::string stat;
    std::optional<std::uint64_t> startTime;
};

class StatTest : public ::testing::TestWithParam<StatCase> {};

TEST_P(StatTest, FindsTheStartTimeOfALiveProcess) {
    EXPECT_EQ(platform::StartTimeFromStat(GetParam().stat), GetParam().startTime);
}

// What follows the state letter in /proc/PID/stat. The state is field 3, so this text starts at
// field 4 and its 19th number, 777123, is field 22, the start time.
const std::string kStatTail =
    " 1 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 777123 1000 10 18446744073709551615\n";

// A process name may hold parentheses, so fields are counted from the last closing one; from the
// first, NameWithParens would have (b) as its state. A zombie's line still has a start time, but
// the process has ended and must give none.
INSTANTIATE_TEST_SUITE_P(
    Table, StatTest,
    ::testing::Values(StatCase{"Running", "4242 (tabrino-browse) S" + kStatTail, 777123},
                      StatCase{"NameWithParens", "4242 (a) (b) R" + kStatTail, 777123},
                      StatCase{"Zombie", "4242 (tabrino-browse) Z" + kStatTail, std::nullopt},
                      StatCase{"Dead", "4242 (tabrino-browse) X" + kStatTail, std::nullopt},
                      StatCase{"CutShort", "4242 (tabrino-browse) S 1 1 1", std::nullopt},
                      StatCase{"NoName", "4242 tabrino S" + kStatTail, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionFileTest, KnowsThisProcessIsRunning) {
    const auto self = platform::ThisProcess();
    EXPECT_EQ(self.pid, getpid());
    EXPECT_GT(self.startTime, 0U);
    EXPECT_TRUE(platform::IsRunning(self));
    // Pids are reused, so the start time must agree as well. The boot id must too, because start
    // times are counted afresh from each boot.
    EXPECT_FALSE(platform::IsRunning({self.pid, self.startTime + 1, self.bootId}));
    EXPECT_FALSE(platform::IsRunning({self.pid, self.startTime, "0000-1111"}));
}

TEST(SessionFileTest, NamesFilesApart) {
    // Two calls for one pid must differ, because one process can hold several stores in the same
    // folder.
    const std::string first = platform::NewSessionFileName(4242);
    EXPECT_TRUE(platform::IsSessionFileName(first)) << first;
    EXPECT_NE(first, platform::NewSessionFileName(4242));
    EXPECT_TRUE(first.starts_with("4242-"));
    // Near misses: the dot-led name of an unfinished write, a name already set aside, pid 0,
    // upper-case hex, too few digits, and a pid that is not a number.
    for (const char* other :
         {".4242-0123456789abcdef.session.Ab12Cd",
          "4242-0123456789abcdef.session.bad-20250101-000000", "0-0123456789abcdef.session",
          "4242-0123456789ABCDEF.session", "4242-0123.session", "x-0123456789abcdef.session"}) {
        EXPECT_FALSE(platform::IsSessionFileName(other)) << other;
    }
}

using SessionFileIoTest = TempDirTest;

TEST_F(SessionFileIoTest, WritesAPrivateFileAndReadsItBack) {
    const std::string path = PathOf("sessions/1-0123456789abcdef.session");
    ASSERT_TRUE(platform::WriteSessionFile(path, ThreePages()));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_EQ(stat(PathOf("sessions").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    EXPECT_EQ(platform::ReadSessionFile(path), platform::Restorable(ThreePages()));
    // A single entry means the write left no temporary file beside the finished one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sessions"), {}), 1);
}

TEST_F(SessionFileIoTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    const std::string victim = PathOf("victim");
    WriteText(victim, "keep me");
    const std::string path = PathOf("1-0123456789abcdef.session");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    // The write has to put a new file in the link's place, as a rename does. Opening the path for
    // writing would follow the link and overwrite the victim.
    ASSERT_TRUE(platform::WriteSessionFile(path, ThreePages()));
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(platform::ReadSessionFile(path).has_value());
}

TEST_F(SessionFileIoTest, SetsAsideWhatItCannotRead) {
    const std::string damaged = PathOf("1-0123456789abcdef.session");
    // Sixty bytes end right after the word page and its tab, so the lines before are whole and the
    // first page is cut.
    WriteText(damaged, std::string(kGood).substr(0, 60));
    const std::string pipe = PathOf("2-0123456789abcdef.session");
    // A plain open of a FIFO for reading blocks until a writer comes, so a reader that does not
    // allow for it would hang here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = PathOf("3-0123456789abcdef.session");
    WriteText(huge, Replaced(kGood, "QUJD", std::string(platform::kMaxSessionFileBytes, 'A')));
    for (const auto& path : {damaged, pipe, huge}) {
        EXPECT_FALSE(platform::ReadSessionFile(path).has_value()) << path;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    }
    // A missing file also reads as nothing but leaves no set-aside entry, which is why three names
    // are expected and not four.
    EXPECT_FALSE(platform::ReadSessionFile(PathOf("4-0123456789abcdef.session")).has_value());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 3U);
    for (const auto& name : names) {
        EXPECT_NE(name.find(".session.bad-"), std::string::npos) << name;
    }
}

}  // namespace
