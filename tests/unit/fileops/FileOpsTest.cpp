// The file operations every layer shares, on the local disk and on file systems that refuse
// the no-replace rename, hard links or an uninterrupted read (played by RefusingCalls).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "tests/unit/fileops/RefusingCalls.h"

namespace {

namespace fs = std::filesystem;
using platform::MoveResult;
using platform::ReadState;
using platform::Replace;
using platform::WriteResult;

// An absent file reads as an empty string, just like an empty one, so tests that need the
// difference ask IsThere as well.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Looks at the name itself and not through it, so a link whose target is gone still counts as
// there.
bool IsThere(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
}

// Gives each test an empty folder of its own and a clean set of refusals and call counts. Refuse()
// and Made() reach state that outlives a single test, so a test may set a refusal without undoing
// it only because of the resets here.
class FileOpsTest : public testing::Test {
  protected:
    void SetUp() override {
        fileops_test::Refuse() = {};
        fileops_test::Made() = {};
        std::string pattern = (fs::temp_directory_path() / "fileops-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // Cleared before the folder is removed, so that the cleanup does not run under a refusal
        // the test has set.
        fileops_test::Refuse() = {};
        fs::remove_all(dir);
    }

    // The names in the folder, so that a test sees what an operation left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator promises no order; sorting lets a test compare the names with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// What the file system does with the flag and with hard links, what is moved, and where.
struct MoveCase {
    const char* name;
    // A value other than 0 is the errno with which the refused call fails; the same goes for
    // linkRefusal.
    int flagRefusal;  // 0: the flag is honoured
    int linkRefusal;  // 0: hard links work
    bool folder;      // the source is a folder with a file in it
    bool nameTaken;   // a file already has the target's name
    bool intoItself;  // the target is inside the source folder
    MoveResult result;
    int links;  // hard links tried: whether the fallback was used
};

// gtest finds this overload through the argument's namespace and shows the case by its name in a
// failure message, instead of dumping the bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class MoveNoReplaceTest : public FileOpsTest, public testing::WithParamInterface<MoveCase> {};

// Plays one row: lays out source and target, sets the refusals, moves, then looks at both ends.
// After Moved the source is gone and its content is at the target; after Exists or Failed the
// source is whole and the target is as it was before.
TEST_P(MoveNoReplaceTest, MovesOnlyToAFreeNameOnEveryFileSystem) {
    const MoveCase& c = GetParam();
    const fs::path from = dir / "from";
    fs::path to = dir / "to";
    if (c.folder) {
        fs::create_directory(from);
        Write(from / "inside", "folder's file");
    } else {
        Write(from, "moved");
    }
    // Linux rejects a rename of a folder into itself with EINVAL, the same errno that an
    // unsupported flag gives. The rows with this set expect Failed, so the two meanings must not
    // be confused.
    if (c.intoItself) {
        to = from / "to";
    }
    if (c.nameTaken) {
        Write(to, "kept");
    }
    // Set only once the files are laid out, so that the refusals meet the move under test and not
    // its preparation.
    fileops_test::Refuse().renameFlags = c.flagRefusal;
    fileops_test::Refuse().link = c.linkRefusal;

    EXPECT_EQ(platform::MoveNoReplace(from, to), c.result);

    // The count tells which way was taken. An honoured flag needs no link, and a folder cannot be
    // hard-linked, so none is tried for it; a plain file whose flag is refused as unsupported gets
    // exactly one try.
    EXPECT_EQ(fileops_test::Made().link, c.links);
    if (c.result == MoveResult::Moved) {
        EXPECT_FALSE(IsThere(from));
        EXPECT_EQ(ReadAll(c.folder ? to / "inside" : to), c.folder ? "folder's file" : "moved");
    } else {
        EXPECT_EQ(ReadAll(c.folder ? from / "inside" : from), c.folder ? "folder's file" : "moved");
        // A move that did not happen must leave nothing half-made behind, so the target's name
        // exists only if it was taken beforehand.
        EXPECT_EQ(IsThere(to), c.nameTaken);
        if (c.nameTaken) {
            EXPECT_EQ(ReadAll(to), "kept");
        }
    }
}

// EINVAL, ENOSYS and EOPNOTSUPP count as a flag that is not supported and lead on to the link,
// while EACCES is a real failure and ends the move with no link tried. The link is judged the same
// way: in LinksRefusedStandInMoves the flag fails with EINVAL and the one link with EPERM, yet the
// file still arrives, whereas EIO from the link ends in Failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveNoReplaceTest,
    testing::Values(
        MoveCase{"FlagHonoured", 0, 0, false, false, false, MoveResult::Moved, 0},
        MoveCase{"FlagHonouredNameTaken", 0, 0, false, true, false, MoveResult::Exists, 0},
        MoveCase{"FlagRefusedLinkMoves", EINVAL, 0, false, false, false, MoveResult::Moved, 1},
        MoveCase{"FlagUnknownLinkMoves", ENOSYS, 0, false, false, false, MoveResult::Moved, 1},
        MoveCase{"FlagUnsupportedLinkMoves", EOPNOTSUPP, 0, false, false, false, MoveResult::Moved,
                 1},
        MoveCase{"FlagRefusedNameTaken", EINVAL, 0, false, true, false, MoveResult::Exists, 1},
        MoveCase{"LinksRefusedStandInMoves", EINVAL, EPERM, false, false, false, MoveResult::Moved,
                 1},
        MoveCase{"LinksRefusedNameTaken", EINVAL, EPERM, false, true, false, MoveResult::Exists, 1},
        MoveCase{"FolderFlagRefusedMoves", EINVAL, 0, true, false, false, MoveResult::Moved, 0},
        MoveCase{"FolderFlagRefusedNameTaken", EINVAL, 0, true, true, false, MoveResult::Exists, 0},
        MoveCase{"FolderIntoItself", 0, 0, true, false, true, MoveResult::Failed, 0},
        MoveCase{"FolderFlagRefusedIntoItself", EINVAL, 0, true, false, true, MoveResult::Failed,
                 0},
        MoveCase{"OtherErrorFails", EACCES, 0, false, false, false, MoveResult::Failed, 0},
        MoveCase{"LinkFailsOtherwise", EINVAL, EIO, false, false, false, MoveResult::Failed, 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The way around the refused flag must not claim the target's name and then leave it behind when
// there is nothing to move; the empty list of names shows that.
TEST_F(FileOpsTest, AMoveWithTheFlagRefusedFailsWhenTheSourceIsGone) {
    fileops_test::Refuse().renameFlags = EINVAL;
    EXPECT_EQ(platform::MoveNoReplace(dir / "missing", dir / "to"), MoveResult::Failed);
    EXPECT_TRUE(Names().empty());
}

struct WriteCase {
    const char* name;
    Replace replace;
    const char* there;  // what has the name before: "", "file" or "link" (to a file beside)
    int flagRefusal;
    WriteResult result;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteAtomicallyTest : public FileOpsTest, public testing::WithParamInterface<WriteCase> {};

// Lays out what has the name, writes over it under the row's policy, then checks the content, the
// mode and the names left in the folder. When the write is turned down, an old file must keep its
// text and a link must still be a link.
TEST_P(WriteAtomicallyTest, PutsTheWholeFileInPlaceOrNothing) {
    const WriteCase& c = GetParam();
    const fs::path path = dir / "file";
    const fs::path other = dir / "other";
    const std::string there = c.there;
    if (there == "file") {
        Write(path, "old");
    } else if (there == "link") {
        Write(other, "other's");
        fs::create_symlink(other, path);
    }
    fileops_test::Refuse().renameFlags = c.flagRefusal;

    EXPECT_EQ(platform::WriteFileAtomically(path, "new", 0640, c.replace), c.result);

    if (c.result == WriteResult::Written) {
        // The two checks below follow links, so without this one a link to a file with the right
        // bytes and mode would pass as well.
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(ReadAll(path), "new");
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    } else if (there == "file") {
        EXPECT_EQ(ReadAll(path), "old");
    } else if (there == "link") {
        EXPECT_TRUE(fs::is_symlink(path));
    }
    if (there == "link") {
        EXPECT_EQ(ReadAll(other), "other's") << "never written through the link";
    }
    // No temporary file stays behind.
    std::vector<std::string> expected{"file"};
    // "other" exists only where a link was laid out. It sorts after "file", so appending it keeps
    // the list in the order Names() returns.
    if (there == "link") {
        expected.push_back("other");
    }
    if (there.empty() && c.result != WriteResult::Written) {
        expected.clear();
    }
    EXPECT_EQ(Names(), expected);
}

// With Never, a taken name gives Exists whether the flag is honoured or refused. Anything puts a
// regular file in the place of a link, while NotALink accepts a regular file there but answers a
// link with Failed and not with Exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAtomicallyTest,
    testing::Values(
        WriteCase{"NeverFreeName", Replace::Never, "", 0, WriteResult::Written},
        WriteCase{"NeverTakenName", Replace::Never, "file", 0, WriteResult::Exists},
        WriteCase{"NeverFlagRefused", Replace::Never, "", EINVAL, WriteResult::Written},
        WriteCase{"NeverTakenFlagRefused", Replace::Never, "file", EINVAL, WriteResult::Exists},
        WriteCase{"AnythingOverFile", Replace::Anything, "file", 0, WriteResult::Written},
        WriteCase{"AnythingOverLink", Replace::Anything, "link", 0, WriteResult::Written},
        WriteCase{"NotALinkFreeName", Replace::NotALink, "", 0, WriteResult::Written},
        WriteCase{"NotALinkOverFile", Replace::NotALink, "file", 0, WriteResult::Written},
        WriteCase{"NotALinkOverLink", Replace::NotALink, "link", 0, WriteResult::Failed}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(FileOpsTest, AWriteIntoAMissingFolderFailsAndALongNameStillGetsItsTemporary) {
    EXPECT_EQ(platform::WriteFileAtomically(dir / "missing" / "file", "x", 0600),
              WriteResult::Failed);
    // 255 bytes is the longest name that common Linux file systems take, so a temporary name made
    // by adding to this one would be too long to create.
    const std::string longName(255, 'n');
    EXPECT_EQ(platform::WriteFileAtomically(dir / longName, "x", 0600), WriteResult::Written);
    EXPECT_EQ(Names(), std::vector<std::string>{longName});
}

// 1700000000 seconds since the epoch is 20231114-221320 in UTC, which makes the suffix. Both
// rounds pass the same time, so the second one finds that name taken and gets "-1" added.
TEST_F(FileOpsTest, SetAsideNeverReplacesAnEarlierOne) {
    const fs::path path = dir / "1.session";
    for (const char* text : {"first", "second"}) {
        Write(path, text);
        EXPECT_TRUE(platform::SetAside(path, "bad", 1700000000).has_value());
    }
    EXPECT_EQ(ReadAll(dir / "1.session.bad-20231114-221320"), "first");
    EXPECT_EQ(ReadAll(dir / "1.session.bad-20231114-221320-1"), "second");
    EXPECT_FALSE(IsThere(path));
}

TEST_F(FileOpsTest, SetAsideUnderASecondNameLeavesTheFileAtItsPath) {
    const fs::path path = dir / "Tabrino.conf";
    Write(path, "damaged");
    // The order of the rounds matters. The first, with links working, leaves the file at its path,
    // and the second needs it there as its source; the other way round, the move would leave
    // nothing for the later round to set aside.
    for (const int linkRefusal : {0, EPERM}) {
        fileops_test::Refuse().link = linkRefusal;
        const auto aside = platform::SetAside(path, "bad", 1700000000, platform::Aside::SecondName);
        ASSERT_TRUE(aside.has_value());
        EXPECT_EQ(ReadAll(*aside), "damaged");
        // Without hard links it is moved, the path left free.
        EXPECT_EQ(IsThere(path), linkRefusal == 0);
    }
}

// Having nothing to set aside is no failure: the optional holds a value, but the name in it is
// empty, so a caller has to check for both before using it.
TEST_F(FileOpsTest, SetAsideOfNothingGivesNoName) {
    const auto aside = platform::SetAside(dir / "missing", "bad", 1700000000);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, "");
}

// Even without the flag and hard links, the name taken by the earlier file has to be noticed, as a
// plain rename would silently replace it. The damaged file therefore goes to the name ending in
// "-1".
TEST_F(FileOpsTest, SetAsideWorksWhereTheFlagAndLinksAreRefused) {
    fileops_test::Refuse().renameFlags = EINVAL;
    fileops_test::Refuse().link = EPERM;
    const fs::path path = dir / "history.sqlite";
    Write(dir / "history.sqlite.corrupt-20231114-221320", "earlier");
    Write(path, "damaged");
    EXPECT_EQ(platform::SetAside(path, "corrupt", 1700000000),
              (dir / "history.sqlite.corrupt-20231114-221320-1").string());
    EXPECT_EQ(ReadAll(dir / "history.sqlite.corrupt-20231114-221320"), "earlier");
    EXPECT_FALSE(IsThere(path));
}

struct ReadCase {
    const char* name;
    const char* kind;  // "file", "missing", "folder", "fifo", "link"
    // The length of the file, or of the link's target; the other kinds write no bytes, and their
    // rows keep it at 0.
    std::size_t size;
    platform::ReadLimits limits;
    ReadState state;
    std::size_t read;  // how many bytes come back
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadBoundedTest : public FileOpsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadBoundedTest, ReadsARegularFileUpToItsLimit) {
    const ReadCase& c = GetParam();
    const fs::path path = dir / "file";
    const std::string bytes(c.size, 'b');
    const std::string kind = c.kind;
    if (kind == "file") {
        Write(path, bytes);
    } else if (kind == "folder") {
        fs::create_directory(path);
    } else if (kind == "fifo") {
        // No writer opens this FIFO, so an ordinary blocking open for reading would wait here
        // without end.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "link") {
        Write(dir / "target", bytes);
        fs::create_symlink(dir / "target", path);
    }
    // Every read is interrupted once on its way: it goes on.
    fileops_test::Refuse().interruptedReads = 2;

    const platform::FileRead file = platform::ReadBounded(path, c.limits);

    EXPECT_EQ(file.state, c.state);
    // A refused read hands back no bytes at all, not a part of them: OverTheLimit expects
    // substr(0, 0), while CutAtTheLimit expects the first 10 of its 11.
    EXPECT_EQ(file.bytes, bytes.substr(0, c.read));
}

// In the braces the first value is the limit in bytes; true as the second asks for the beginning
// of a longer file instead of TooLarge, and false as the third keeps a link from being followed.
// The limit is inclusive: with {10}, a file of 10 bytes is read and one of 11 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBoundedTest,
    testing::Values(ReadCase{"Empty", "file", 0, {10}, ReadState::Read, 0},
                    ReadCase{"BelowTheLimit", "file", 9, {10}, ReadState::Read, 9},
                    ReadCase{"AtTheLimit", "file", 10, {10}, ReadState::Read, 10},
                    ReadCase{"OverTheLimit", "file", 11, {10}, ReadState::TooLarge, 0},
                    ReadCase{"LargeFile", "file", 300000, {1 << 20}, ReadState::Read, 300000},
                    ReadCase{"CutAtTheLimit", "file", 11, {10, true}, ReadState::Read, 10},
                    ReadCase{"Missing", "missing", 0, {10}, ReadState::Missing, 0},
                    ReadCase{"Folder", "folder", 0, {10}, ReadState::NotAFile, 0},
                    ReadCase{"FifoNeverBlocks", "fifo", 0, {10}, ReadState::NotAFile, 0},
                    ReadCase{"LinkFollowed", "link", 5, {10}, ReadState::Read, 5},
                    ReadCase{
                        "LinkNotFollowed", "link", 5, {10, false, false}, ReadState::NotAFile, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The two questions differ only for the dangling link: its name is taken, so nothing new can have
// it without replacing the link, yet following it reaches no file.
TEST_F(FileOpsTest, ANameIsTakenByAnythingAPathLeadsOnlyThroughItsLinks) {
    Write(dir / "file", "x");
    fs::create_symlink(dir / "file", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    struct Case {
        const char* name;
        bool taken;
        bool leads;
    };
    for (const Case& c : {Case{"file", true, true}, Case{"link", true, true},
                          Case{"dangling", true, false}, Case{"missing", false, false}}) {
        EXPECT_EQ(platform::NameIsTaken(dir / c.name), c.taken) << c.name;
        EXPECT_EQ(platform::PathLeadsSomewhere(dir / c.name), c.leads) << c.name;
    }
}

}  // namespace
