/*
 * Exercises ProfileStore against real files: what it reads, what a write holds back until Flush,
 * and what a flush does with damaged, oversized, linked or unwritable paths. A typical test seeds
 * the file with WriteFile, acts through one store, then opens another on the same path or compares
 * raw bytes, so the result is judged from disk and not from memory. Where a stored value is
 * expected, the default passed to the getter differs from it, so a lost value cannot pass.
 * Parameterised fixtures run the same body over tables of integers, malformed files and repeated
 * groups.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileStore.h"
#include "tests/unit/settings/SettingsTestSupport.h"

namespace {

using namespace std::string_literals;
using platform::ProfileStore;
using settings_testing::ProfileDirTest;

class ProfileStoreTest : public ProfileDirTest {};

TEST_F(ProfileStoreTest, CleanProfileGivesTheDefaultsAndCreatesNothing) {
    const ProfileStore store(path);
    EXPECT_EQ(store.GetProfileString("", "MainTitle", "Tabrino"), "Tabrino");
    EXPECT_EQ(store.GetProfileString("", "BkBitmap", ""), "");
    EXPECT_EQ(store.GetProfileInt("", "ActiveNewWnd", 1), 1);
    EXPECT_EQ(store.GetProfileInt("", "ShowTitle", 1), 1);
    EXPECT_EQ(store.GetProfileInt("Favorite", "NormalLeft", 400), 400);
    EXPECT_EQ(store.GetProfileInt("Favorite", "NormalBottom", 500), 500);
    EXPECT_EQ(store.GetProfileString("Recent File List", "File1", ""), "");
    EXPECT_EQ(store.GetProfileInt("Settings", "PreviewPages", 0), 0);
    // Neither opening a store nor reading from it may create the profile directory, which SetUp
    // leaves missing.
    EXPECT_FALSE(std::filesystem::exists(root + "/Zentrop"));
}

TEST_F(ProfileStoreTest, IntegersRoundTripThroughTheFile) {
    const std::vector<int> numbers{0, 1, -1, 640, -32000, INT_MAX, INT_MIN};
    {
        // The inner scope ends the writing store before the file is read again, so the values
        // below come from disk.
        ProfileStore store(path);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_TRUE(store.WriteProfileInt("Placement", "V" + std::to_string(i), numbers[i]));
        }
        ASSERT_TRUE(store.WriteProfileInt("", "ShowTitle", 0));
        ASSERT_TRUE(store.Flush());
    }
    const ProfileStore reread(path);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The default 7 is not among the numbers, so an entry that failed to reach the file cannot
        // look correct.
        EXPECT_EQ(reread.GetProfileInt("Placement", "V" + std::to_string(i), 7), numbers[i]);
    }
    EXPECT_EQ(reread.GetProfileInt("", "ShowTitle", 1), 0);
    // Root values and a section's values do not shadow one another.
    EXPECT_EQ(reread.GetProfileInt("Placement", "ShowTitle", 7), 7);
    // V0 was stored as 0 under Placement; asking for it at the root must miss and give 7.
    EXPECT_EQ(reread.GetProfileInt("", "V0", 7), 7);
}

TEST_F(ProfileStoreTest, StringsRoundTripExactly) {
    // Each text strains a different part of the file syntax: outer spaces, separators and comment
    // signs, backslashes, a real newline, quotes, and variable references that must come back
    // unexpanded.
    const std::vector<std::string> texts{
        "",
        "Tabrino",
        "我的浏览器",
        "  spaces at both ends  ",
        "a=b; c # d [e]",
        "back\\slash \\n not a newline",
        "two\nlines",
        "\"quoted\"",
        "$HOME/bitmaps/${USER}.bmp",
        "tab\there",
    };
    {
        ProfileStore store(path);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(
                store.WriteProfileString("Recent File List", "File" + std::to_string(i), texts[i]));
        }
        ASSERT_TRUE(store.Flush());
    }
    const ProfileStore reread(path);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The default is \"-\" so that the stored empty string at index 0 can be told from a
        // missing entry.
        EXPECT_EQ(reread.GetProfileString("Recent File List", "File" + std::to_string(i), "-"),
                  texts[i]);
    }
}

TEST_F(ProfileStoreTest, WritesAreSeenAtOnceButReachTheFileOnlyOnFlush) {
    ProfileStore store(path);
    ASSERT_TRUE(store.WriteProfileInt("", "ActiveNewWnd", 0));
    EXPECT_EQ(store.GetProfileInt("", "ActiveNewWnd", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(store.Flush());
    // A separate store has to read the file, which shows that the 0 got there and is not just held
    // in the first store's memory.
    EXPECT_EQ(ProfileStore(path).GetProfileInt("", "ActiveNewWnd", 1), 0);
}

TEST_F(ProfileStoreTest, NamesTheFileCannotHoldAreRefused) {
    ProfileStore store(path);
    EXPECT_FALSE(store.WriteProfileInt("", "", 1));
    EXPECT_FALSE(store.WriteProfileInt("Place/ment", "Left", 1));
    EXPECT_FALSE(store.WriteProfileInt("Placement", "Le/ft", 1));
    // The byte FF never occurs in UTF-8, and in the next line C3 opens a two-byte sequence that
    // the letter T cannot complete. Both the value and the entry name are therefore checked for
    // encoding.
    EXPECT_FALSE(store.WriteProfileString("", "MainTitle", "bad \xFF byte"));
    EXPECT_FALSE(store.WriteProfileString("", "Main\xC3Title", "x"));
    EXPECT_EQ(store.GetProfileString("", "MainTitle", "Tabrino"), "Tabrino");
    // Joined with a slash, this section and name give Place/ment/Left, the same path as the
    // refused write above. The default 5 shows that a slash inside a name does not reach into
    // another section.
    EXPECT_EQ(store.GetProfileInt("Place", "ment/Left", 5), 5);
    // Refused writes leave nothing pending, so Flush succeeds without creating a file.
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(std::filesystem::exists(path));
}

struct IntText {
    const char* stored;
    int expected;
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter in
// its messages.
void PrintTo(const IntText& text, std::ostream* out) {
    *out << '"' << text.stored << '"';
}

class HandEditedIntegerTest : public ProfileDirTest,
                              public ::testing::WithParamInterface<IntText> {};

// Text that is not wholly a number in range gives the default 30 and is neither clamped nor cut
// short: 2147483647 reads as itself, 2147483648 as 30, and 12abc as 30 rather than 12. Surrounding
// blanks are accepted, and leading zeros do not mean octal, so 007 is 7.
TEST_P(HandEditedIntegerTest, OnlyA32BitDecimalNumberCounts) {
    WriteFile(std::string("[Placement]\nLeft=") + GetParam().stored + "\n");
    EXPECT_EQ(ProfileStore(path).GetProfileInt("Placement", "Left", 30), GetParam().expected)
        << "stored as \"" << GetParam().stored << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedIntegerTest,
    ::testing::Values(IntText{"42", 42}, IntText{"  42  ", 42}, IntText{"-5", -5},
                      IntText{"007", 7}, IntText{"2147483647", INT_MAX},
                      IntText{"-2147483648", INT_MIN}, IntText{"2147483648", 30},
                      IntText{"-2147483649", 30}, IntText{"99999999999999999999", 30},
                      IntText{"12abc", 30}, IntText{"abc", 30}, IntText{"", 30},
                      IntText{"0x10", 30}, IntText{"1.5", 30}, IntText{"1 2", 30}));

struct MalformedFile {
    const char* name;
    std::string bytes;
};

void PrintTo(const MalformedFile& file, std::ostream* out) {
    *out << file.name;
}

class MalformedFileTest : public ProfileDirTest,
                          public ::testing::WithParamInterface<MalformedFile> {};

std::string RandomBytes(std::size_t count) {
    // The fixed seed makes the bytes repeatable, so a failure can be reproduced with the same
    // input.
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(generator));
    }
    return bytes;
}

TEST_P(MalformedFileTest, GivesDefaultsSilentlyAndReadingLeavesTheFileAlone) {
    WriteFile(GetParam().bytes);
    {
        const ProfileStore store(path);
        EXPECT_EQ(store.GetProfileString("", "MainTitle", "Tabrino"), "Tabrino");
        EXPECT_EQ(store.GetProfileInt("Placement", "Left", 30), 30);
        EXPECT_EQ(store.GetProfileInt("Placement", "ShowCmd", 3), 3);
    }
    // The store was read from and destroyed without a flush, so the damaged bytes must still be
    // exactly as written.
    EXPECT_EQ(ReadFile(), GetParam().bytes);
}

// The s suffix on the NulBytes text keeps its embedded NULs; a plain literal would end at the
// first one, after MainTitle=x. The name of each case becomes part of the test name, so it has to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFileTest,
    ::testing::Values(MalformedFile{"RandomBytes", RandomBytes(4096)},
                      MalformedFile{"NulBytes", "MainTitle=x\0y\n[Placement]\nLeft=\0\n"s},
                      MalformedFile{"EntriesWithoutNames", "=Tabrino\n[Placement]\n=1\n \t=2\n"},
                      MalformedFile{"UnclosedGroups", "[Placement\nLeft=1\n[\n[]\n[ ]\nTop=2\n"},
                      MalformedFile{"TextAfterAGroup", "[Placement] Left=1\nLeft=\n"},
                      MalformedFile{"LinesWithoutValues",
                                    "MainTitle\n[Placement]\nLeft 12\nTop\\\n"},
                      MalformedFile{"NotNumbers", "[Placement]\nLeft=left\nShowCmd=three\n"},
                      MalformedFile{"NotUtf8", "MainTitle=\xC0\xAF\xFE\n"},
                      MalformedFile{"ControlCharacters", "MainTitle=a\x1b[31m\n\x7f\n"}),
    [](const ::testing::TestParamInfo<MalformedFile>& info) { return info.param.name; });

// Lines made of the characters the file's syntax gives a meaning to, and a few it forbids.
std::string SyntaxSoup(unsigned seed) {
    // The newline appears three times among 21 characters, so a soup of 300 has about 43 line ends
    // and many short lines. C3 followed by A9 is valid UTF-8, while either one alone is not, so
    // both kinds of line turn up.
    static constexpr std::string_view kAlphabet = "[]=\\ \t;#/.\"aZ9\n\n\n\x01\xC3\xA9\xFF";
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string soup(300, '\0');
    for (char& c : soup) {
        c = kAlphabet[pick(generator)];
    }
    return soup;
}

TEST_F(ProfileStoreTest, AnyFileLoadsQuietlyAndIsWrittenBackInAStableForm) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        WriteFile(SyntaxSoup(seed));
        {
            ProfileStore store(path);
            // The first store turns the soup into a file of the store's own making, with one known
            // entry added.
            ASSERT_TRUE(store.WriteProfileInt("Placement", "Left", 12));
            ASSERT_TRUE(store.Flush());
        }
        const std::string written = ReadFile();
        {
            ProfileStore store(path);
            EXPECT_EQ(store.GetProfileInt("Placement", "Left", 30), 12) << "seed " << seed;
            // Setting the same value again through a second store must leave the same bytes. A
            // difference would mean that the written form does not read back as what was meant,
            // and that the file would drift with each run.
            ASSERT_TRUE(store.WriteProfileInt("Placement", "Left", 12));
            ASSERT_TRUE(store.Flush());
        }
        ASSERT_EQ(ReadFile(), written) << "seed " << seed;
    }
}

TEST_F(ProfileStoreTest, WellFormedLinesOfADamagedFileStillCount) {
    // The control character, the entry without a name and the bytes FF FE spoil just their own
    // lines; the good lines before and after them still count.
    WriteFile("junk \x01 line\nMainTitle=我的浏览器\n=orphan\n[Placement]\nLeft=12\n\xFF\xFE\n");
    const ProfileStore store(path);
    EXPECT_EQ(store.GetProfileString("", "MainTitle", "Tabrino"), "我的浏览器");
    EXPECT_EQ(store.GetProfileInt("Placement", "Left", 30), 12);
}

TEST_F(ProfileStoreTest, FlushReplacesADamagedFileWholeAndLeavesNoTemporaryFile) {
    WriteFile("; kept comment\njunk \x01 line\n[Placement]\nLeft=12\n=orphan\n\xFF\xFE\n");
    // The inode number identifies the file itself and not its name, so a changed number after the
    // flush shows that a new file took over the path.
    const ino_t before = Inode();
    ProfileStore store(path);
    ASSERT_TRUE(store.WriteProfileInt("Placement", "Top", 40));
    ASSERT_TRUE(store.Flush());

    // The comment and the readable entry survive in their places, the three unreadable lines are
    // gone, and Top joins the existing group.
    EXPECT_EQ(ReadFile(), "; kept comment\n[Placement]\nLeft=12\nTop=40\n");
    EXPECT_NE(Inode(), before) << "rewritten in place instead of replaced";
    const std::vector<std::string> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    // Comparing the whole directory, hidden names included, also catches a temporary file that was
    // left behind.
    EXPECT_EQ(DirEntries(), (std::set<std::string>{"Tabrino.conf", aside.front()}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The damaged line alone is no reason to rewrite: with no pending change, Flush reports success
// and leaves both inode and bytes as they were.
TEST_F(ProfileStoreTest, FlushWithoutChangesDoesNotTouchTheFile) {
    WriteFile("junk\n");
    const ino_t before = Inode();
    ProfileStore store(path);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(Inode(), before);
    EXPECT_EQ(ReadFile(), "junk\n");
}

TEST_F(ProfileStoreTest, FlushMakesTheMissingDirectoryPrivate) {
    ProfileStore store(path);
    ASSERT_TRUE(store.WriteProfileString("", "MainTitle", "x"));
    ASSERT_TRUE(store.Flush());
    // SetUp creates just the root directory, so this one was made by Flush, and its mode must
    // admit nobody but the owner.
    struct stat info {};
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(), "MainTitle=x\n");
}

// Both stores open before the file exists. The first flush writes NormalLeft=111 and ShowTitle=0;
// the second must apply its one change, ShowTitle=1, on top of the current file instead of writing
// out its own older view. NormalLeft therefore stays 111.
TEST_F(ProfileStoreTest, TheInstanceThatFlushesLastWinsOnlyTheValuesItChanged) {
    ProfileStore first(path);
    ProfileStore second(path);
    ASSERT_TRUE(first.WriteProfileInt("Favorite", "NormalLeft", 111));
    ASSERT_TRUE(first.WriteProfileInt("", "ShowTitle", 0));
    ASSERT_TRUE(second.WriteProfileInt("", "ShowTitle", 1));
    ASSERT_TRUE(first.Flush());
    ASSERT_TRUE(second.Flush());

    const ProfileStore reread(path);
    EXPECT_EQ(reread.GetProfileInt("Favorite", "NormalLeft", 400), 111);
    EXPECT_EQ(reread.GetProfileInt("", "ShowTitle", 7), 1);
    // After its flush the second store also sees the value that the first one wrote.
    EXPECT_EQ(second.GetProfileInt("Favorite", "NormalLeft", 400), 111);
}

TEST_F(ProfileStoreTest, AFileThatIsADirectoryGivesDefaultsAndFailsToFlush) {
    // Creating the inner directory makes the settings path itself a directory, and one that is not
    // empty, so a file cannot be renamed over it.
    std::filesystem::create_directories(path + "/inside");
    ProfileStore store(path);
    EXPECT_EQ(store.GetProfileInt("", "ShowTitle", 1), 1);
    ASSERT_TRUE(store.WriteProfileInt("", "ShowTitle", 0));
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(std::filesystem::exists(path + "/inside"));
    // The failed flush must leave no temporary file and no set-aside copy.
    EXPECT_EQ(DirEntries(), std::set<std::string>{"Tabrino.conf"});
}

TEST_F(ProfileStoreTest, AnUnreadableFileGivesDefaults) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file modes do not stop the superuser";
    }
    WriteFile("ShowTitle=0\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(ProfileStore(path).GetProfileInt("", "ShowTitle", 1), 1);
}

TEST_F(ProfileStoreTest, AFileLargerThanAnySettingsFileIsIgnoredAndKeptAside) {
    // 2 << 20 blank lines plus the 12 bytes of the first line make 2,097,164 bytes. Each line is
    // well formed, so size is the one reason to ignore the file.
    const std::string huge = "ShowTitle=0\n" + std::string(2 << 20, '\n');
    WriteFile(huge);
    ProfileStore store(path);
    EXPECT_EQ(store.GetProfileInt("", "ShowTitle", 1), 1);
    ASSERT_TRUE(store.WriteProfileString("", "MainTitle", "x"));
    ASSERT_TRUE(store.Flush());
    // ShowTitle=0 is not carried over: the new file starts from nothing, and the old content
    // survives in the copy set aside.
    EXPECT_EQ(ReadFile(), "MainTitle=x\n");
    const std::vector<std::string> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(dir + "/" + aside.front()), huge);
}

TEST_P(MalformedFileTest, FlushKeepsTheUnreadFileAsideAndNeverWritesOverIt) {
    // Every line of it reads; its values are only not numbers.
    const bool readWhole = GetParam().name == "NotNumbers"s;
    WriteFile(GetParam().bytes);
    // The first run meets the damaged file and the second the file that the first one wrote, so a
    // second copy set aside would mean that the store cannot read its own output.
    for (int run = 0; run < 2; ++run) {
        ProfileStore store(path);
        ASSERT_TRUE(store.WriteProfileInt("Placement", "Left", 12));
        ASSERT_TRUE(store.Flush());
    }
    // The second run found a file it could read whole and had nothing more to keep.
    const std::vector<std::string> aside = SetAside();
    ASSERT_EQ(aside.size(), readWhole ? 0u : 1u);
    if (!readWhole) {
        EXPECT_EQ(ReadFile(dir + "/" + aside.front()), GetParam().bytes);
    }
    EXPECT_EQ(ProfileStore(path).GetProfileInt("Placement", "Left", 30), 12);
}

TEST_F(ProfileStoreTest, ALinkIsReplacedByAFileAndWhatItPointsAtIsLeftAlone) {
    std::filesystem::create_directories(dir);
    const std::string target = root + "/elsewhere.conf";
    std::ofstream(target) << "MainTitle=linked\n";
    std::filesystem::create_symlink(target, path);
    ProfileStore store(path);
    // Reading follows the link, while the flush below replaces the link itself. The new file
    // therefore holds the linked value together with the new one.
    EXPECT_EQ(store.GetProfileString("", "MainTitle", ""), "linked");
    ASSERT_TRUE(store.WriteProfileInt("", "ShowTitle", 0));
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFile(), "MainTitle=linked\nShowTitle=0\n");
    EXPECT_EQ(ReadFile(target), "MainTitle=linked\n");
}

struct RepeatedGroups {
    const char* name;
    std::string bytes;
    // Section, value, what it reads as.
    std::vector<std::array<std::string, 3>> reads;
};

void PrintTo(const RepeatedGroups& file, std::ostream* out) {
    *out << file.name;
}

class RepeatedGroupsTest : public ProfileDirTest,
                           public ::testing::WithParamInterface<RepeatedGroups> {};

// The later entry wins, in memory, in the file written and in the file read again.
TEST_P(RepeatedGroupsTest, MergeWithTheLaterEntryWinning) {
    WriteFile(GetParam().bytes);
    // Pass 0 reads the file as given, and pass 1 reads what pass 0 wrote, so merging must give the
    // same values both times.
    for (int pass = 0; pass < 2; ++pass) {
        ProfileStore store(path);
        for (const auto& [section, value, expected] : GetParam().reads) {
            EXPECT_EQ(store.GetProfileString(section, value, "-"), expected)
                << "pass " << pass << ": " << section << "/" << value;
        }
        // An unrelated change gives Flush something to write; without a change it leaves the file
        // alone.
        ASSERT_TRUE(store.WriteProfileString("Other", "Written", "1"));
        ASSERT_TRUE(store.Flush());
    }
    for (const auto& [section, value, expected] : GetParam().reads) {
        ProfileStore store(path);
        // Changing an entry that was repeated must not leave an earlier or later duplicate behind
        // that wins over the new value on the next read.
        ASSERT_TRUE(store.WriteProfileString(section, value, "changed"));
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(ProfileStore(path).GetProfileString(section, value, "-"), "changed")
            << section << "/" << value;
    }
    // Repeated groups count as readable input, so none of these flushes may set a file aside.
    EXPECT_TRUE(SetAside().empty());
}

// Names match without regard to case, so A=3 under [x] replaces a=1 under [X]. Headers resolve
// like paths: [Y/../X] and [/X] both mean X, and [..] after [X] means the root, where a=3 replaces
// a=1.
INSTANTIATE_TEST_SUITE_P(
    Files, RepeatedGroupsTest,
    ::testing::Values(
        RepeatedGroups{
            "SameHeaderTwice", "[X]\na=1\n[X]\nb=2\n", {{"X", "a", "1"}, {"X", "b", "2"}}},
        RepeatedGroups{"SameEntryInBoth",
                       "[X]\na=1\nc=3\n[Y]\na=y\n[X]\na=2\n",
                       {{"X", "a", "2"}, {"X", "c", "3"}, {"Y", "a", "y"}}},
        RepeatedGroups{"HeadersDifferingInCase",
                       "[X]\na=1\n[x]\nb=2\nA=3\n",
                       {{"X", "a", "3"}, {"x", "b", "2"}}},
        RepeatedGroups{"SameEntryTwiceInOneGroup", "a=1\na = 2\n", {{"", "a", "2"}}},
        RepeatedGroups{"PathsToTheSameGroup",
                       "[X]\na=1\n[Y/../X]\nb=2\n[/X]\nc=3\n",
                       {{"X", "a", "1"}, {"X", "b", "2"}, {"X", "c", "3"}}},
        RepeatedGroups{"NestedGroupAgain", "[A/B]\na=1\n[A]\nb=2\n[A/B]\nc=3\n", {{"A", "b", "2"}}},
        RepeatedGroups{
            "RootAgain", "a=1\n[X]\nb=2\n[..]\na=3\n", {{"", "a", "3"}, {"X", "b", "2"}}}),
    [](const ::testing::TestParamInfo<RepeatedGroups>& info) { return info.param.name; });

class StaleTemporaryTest : public ProfileDirTest {
  protected:
    // Creates a half-written file whose timestamps lie age seconds in the past. The stream is a
    // temporary that closes at the end of its statement, before the times are set, because a later
    // write would bring the modification time back to now.
    void MakeTemporary(const std::string& name, std::time_t age) const {
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/" + name;
        std::ofstream(file) << "MainTitle=half";
        const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
};

TEST_F(StaleTemporaryTest, OnlyOursThatNobodyHoldsAndThatAreOldAreRemoved) {
    constexpr std::time_t kOld = 120;
    MakeTemporary(".Tabrino.conf.Ab9xYz", kOld);
    MakeTemporary(".Tabrino.conf.fresh1", 0);
    MakeTemporary(".Tabrino.conf.held01", kOld);
    // Each name misses the pattern in one respect: a suffix of five or seven characters instead of
    // six, a dash within it, another base name, no leading dot, or the set-aside form.
    const std::vector<std::string> notOurs = {".Tabrino.conf.Ab9xY",  ".Tabrino.conf.Ab9xYzz",
                                              ".Tabrino.conf.Ab9-Yz", ".Other.conf.Ab9xYz",
                                              "Tabrino.conf.Ab9xYz",  ".Tabrino.conf.bad-1"};
    for (const std::string& name : notOurs) {
        MakeTemporary(name, kOld);
    }
    // Another process writing: it holds its file until the rename.
    const int held = open((dir + "/.Tabrino.conf.held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to this open of the file, so it also stands against a separate open
    // within the same process. The test can thus play the other writer without starting one.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // Opening the store is enough to trigger the cleanup. The lock has to be held until the
    // constructor returns, so the descriptor is closed afterwards.
    const ProfileStore store(path);
    close(held);
    std::set<std::string> expected(notOurs.begin(), notOurs.end());
    expected.insert({".Tabrino.conf.fresh1", ".Tabrino.conf.held01"});
    // Of the nine files made, just .Tabrino.conf.Ab9xYz is old, unlocked and fitting in name, so
    // eight remain.
    EXPECT_EQ(DirEntries(), expected);
}

TEST_F(ProfileStoreTest, ExitRemovesTheRecentFileListAndWritesNothingElse) {
    WriteFile(
        "ShowTitle=0\n[Recent File List]\nFile1=/tmp/a.htm\nFile2=b\n[Favorite]\n"
        "NormalLeft=5\n");
    ProfileStore store(path);
    // No Flush is called here, so the removal has to reach the file within this call.
    platform::ExitInstanceWrites(store);
    EXPECT_EQ(ReadFile(), "ShowTitle=0\n[Favorite]\nNormalLeft=5\n");
    EXPECT_EQ(ProfileStore(path).GetProfileString("Recent File List", "File1", ""), "");
}

TEST_F(ProfileStoreTest, ExitOnACleanProfileCreatesNoFile) {
    ProfileStore store(path);
    platform::ExitInstanceWrites(store);
    // With no list to remove there is nothing to write, and not even the directory may appear.
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST_F(ProfileStoreTest, TheProcessStoreLivesUnderTheConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    EXPECT_EQ(ProfileStore::DefaultPath(), path);
    // An unset variable is restored as unset, not as empty, so later tests in this process see the
    // environment they started with.
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }

    WriteFile("MainTitle=first\n");
    // The path is set before Profile is called, so the process-wide store reads this test's file
    // and not the user's own settings.
    platform::SetProfilePathForTesting(path);
    EXPECT_EQ(&platform::Profile(), &platform::Profile());
    EXPECT_EQ(platform::Profile().GetProfileString("", "MainTitle", ""), "first");
}

}  // namespace
