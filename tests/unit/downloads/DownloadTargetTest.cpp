/*
 * Exercises the life of a download's file on a real folder: a claim reserves a name by creating an
 * empty part file, the data go into that file, and completing moves it to its final name or
 * abandoning removes it. Two rules run through the tests: files that belong to others keep their
 * bytes, and a part file counts as ours by which file it is, not by its name. ClaimReplacing
 * differs from Claim in that the final name may already exist and is replaced at completion. The
 * tests play the writer and the strangers themselves by changing the folder between calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "browser/DownloadTarget.h"

namespace {

namespace fs = std::filesystem;
using browser::DownloadTarget;

// Gives each test a fresh folder of its own, so names such as "echo" are free at the start and
// Names() shows just what the test caused.
class DownloadTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "download-target-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, which is why the pattern
        // is a mutable string and is read again afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Opening truncates an existing file rather than making another one, so writing to a part file
    // keeps its identity and the target still takes it for its own. The temporary stream closes at
    // the end of the statement, so the bytes are there for the next call.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests compare with text that is not empty.
    std::string Read(const std::string& name) const {
        std::ifstream file(Path(name), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string dir;
};

// A number is free only when the final name, the part name and the part name plus a given suffix
// are all unused. In the last case 0 falls to "echo", 1 to "echo (1).part" and 2 to "echo (2)",
// which leaves 3.
TEST_F(DownloadTargetTest, ClaimsTheFirstFreeNameAndMakesItsPartFile) {
    const struct {
        std::set<std::string> existing;
        std::string final;
    } cases[] = {
        {{}, "echo"},
        {{"echo"}, "echo (1)"},
        {{"echo", "echo (1)"}, "echo (2)"},
        // A part file of someone else's, or a file the writer would replace, is taken too.
        {{"echo.part"}, "echo (1)"},
        {{"echo.part.wkdownload"}, "echo (1)"},
        {{"echo", "echo (1).part", "echo (2)"}, "echo (3)"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const auto& name : c.existing) {
            // The name is part of the content, so a file that was overwritten or swapped with
            // another shows up in the comparison below.
            Write(name, "user's " + name);
        }
        const auto target = DownloadTarget::Claim(dir, "echo", {".wkdownload"});
        ASSERT_TRUE(target) << c.final;
        EXPECT_EQ(target->FinalPath(), Path(c.final));
        EXPECT_EQ(target->PartPath(), Path(c.final + ".part"));
        EXPECT_TRUE(fs::is_regular_file(target->PartPath()));
        EXPECT_EQ(fs::file_size(target->PartPath()), 0u);
        for (const auto& name : c.existing) {
            EXPECT_EQ(Read(name), "user's " + name);
        }
    }
}

// A link at the part name counts as taken whether or not it leads anywhere. Opening through it
// would write into the victim or create a file at a place the link chose.
TEST_F(DownloadTargetTest, NeverFollowsALinkAtThePartName) {
    Write("victim", "keep me");
    fs::create_symlink(Path("victim"), Path("echo.part"));
    // This link dangles, so a check that follows links would report the name as free.
    fs::create_symlink(Path("nowhere"), Path("echo (1).part"));
    const auto target = DownloadTarget::Claim(dir, "echo");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->PartPath(), Path("echo (2).part"));
    EXPECT_EQ(Read("victim"), "keep me");
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

// The final name is settled at completion, not at the claim, because other programs can take it
// while the data arrive.
TEST_F(DownloadTargetTest, CompletesUnderTheClaimedNameOrTheNextFreeOne) {
    auto first = DownloadTarget::Claim(dir, "data.bin");
    ASSERT_TRUE(first);
    Write("data.bin.part", "payload one");
    EXPECT_EQ(first->Complete(), Path("data.bin"));

    // The name appeared while the download ran: the data take the next number.
    auto second = DownloadTarget::Claim(dir, "data.bin");
    ASSERT_TRUE(second);
    // The first download already holds "data.bin", so this claim starts from number 1.
    ASSERT_EQ(second->FinalPath(), Path("data (1).bin"));
    Write("data (1).bin", "appeared meanwhile");
    Write("data (2).bin", "and this one");
    Write("data (1).bin.part", "payload two");
    // Numbers 1 and 2 were taken after the claim, so the move goes on to 3 instead of overwriting.
    // FinalPath follows the name actually used.
    EXPECT_EQ(second->Complete(), Path("data (3).bin"));
    EXPECT_EQ(second->FinalPath(), Path("data (3).bin"));

    EXPECT_EQ(Read("data.bin"), "payload one");
    EXPECT_EQ(Read("data (1).bin"), "appeared meanwhile");
    EXPECT_EQ(Read("data (2).bin"), "and this one");
    EXPECT_EQ(Read("data (3).bin"), "payload two");
    // The full listing also proves that neither part file is left behind.
    EXPECT_EQ(Names(),
              (std::set<std::string>{"data.bin", "data (1).bin", "data (2).bin", "data (3).bin"}));
}

// With no part file there is nothing to move, so Complete returns an empty optional and creates no
// final file.
TEST_F(DownloadTargetTest, CompletingAVanishedPartFileReportsNothing) {
    auto target = DownloadTarget::Claim(dir, "gone");
    ASSERT_TRUE(target);
    fs::remove(target->PartPath());
    EXPECT_EQ(target->Complete(), std::nullopt);
    EXPECT_TRUE(Names().empty());
}

TEST_F(DownloadTargetTest, AbandonRemovesOnlyAPartFileOfOurs) {
    // Our own part file, as made.
    auto plain = DownloadTarget::Claim(dir, "a");
    ASSERT_TRUE(plain);
    plain->Abandon();
    EXPECT_FALSE(fs::exists(Path("a.part")));

    // The writer replaced it with its own file and said so.
    auto adopted = DownloadTarget::Claim(dir, "b");
    ASSERT_TRUE(adopted);
    Write("b.tmp", "writer's");
    // Both files exist before the rename, so what now sits at the part name is certainly a
    // different file from the one the claim made.
    fs::rename(Path("b.tmp"), adopted->PartPath());
    // Adopt makes the target accept the file now at the part name as its own. Without this call
    // the next step would treat it as a stranger's, as in the third part below.
    adopted->Adopt();
    adopted->Abandon();
    EXPECT_FALSE(fs::exists(Path("b.part")));

    // Someone else put a file of theirs at the name: it stays.
    auto stranger = DownloadTarget::Claim(dir, "c");
    ASSERT_TRUE(stranger);
    fs::remove(stranger->PartPath());
    Write("c.part", "not ours");
    stranger->Abandon();
    EXPECT_EQ(Read("c.part"), "not ours");
}

TEST_F(DownloadTargetTest, AFolderThatCannotBeWrittenClaimsNothingAndSaysSo) {
    // Starts with the other reason, so the comparison passes only if Claim itself stored the
    // answer. The same is done again before the second attempt.
    auto refusal = DownloadTarget::Refusal::kNoFreeName;
    EXPECT_FALSE(DownloadTarget::Claim(dir + "/missing", "x", {}, &refusal));
    EXPECT_EQ(refusal, DownloadTarget::Refusal::kNotWritable);
    // Root may write regardless of permission bits, so the read-only folder would refuse nothing.
    if (geteuid() != 0) {
        chmod(dir.c_str(), 0500);
        refusal = DownloadTarget::Refusal::kNoFreeName;
        EXPECT_FALSE(DownloadTarget::ClaimReplacing(dir, "x", {}, &refusal));
        EXPECT_EQ(refusal, DownloadTarget::Refusal::kNotWritable);
        // Write permission comes back so that TearDown can delete whatever the folder holds.
        chmod(dir.c_str(), 0700);
    }
}

}  // namespace

namespace {

// The final name stays "echo" although it exists; only the part name is numbered around files in
// the way. With "echo.part" present the data go to "echo (1).part" and still end up in "echo".
TEST_F(DownloadTargetTest, ReplacesTheChosenFileOnlyOnceComplete) {
    const struct {
        std::set<std::string> existing;
        std::string part;
    } cases[] = {
        {{"echo"}, "echo.part"},
        {{"echo", "echo.part"}, "echo (1).part"},
        {{"echo", "echo.part.wkdownload"}, "echo (1).part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const auto& name : c.existing) {
            Write(name, "user's " + name);
        }
        auto target = DownloadTarget::ClaimReplacing(dir, "echo", {".wkdownload"});
        ASSERT_TRUE(target);
        EXPECT_EQ(target->PartPath(), Path(c.part));
        EXPECT_EQ(target->FinalPath(), Path("echo"));
        // Until the data are complete the user's file keeps its bytes.
        EXPECT_EQ(Read("echo"), "user's echo");
        Write(c.part, "downloaded");
        EXPECT_EQ(target->Complete(), Path("echo"));
        EXPECT_EQ(Read("echo"), "downloaded");
        auto names = c.existing;
        // Completion leaves the same set of names as before: the part file has become "echo", and
        // the part files of others are still there.
        EXPECT_EQ(Names(), names);
    }
}

TEST_F(DownloadTargetTest, AnAbandonedReplacementLeavesTheChosenFile) {
    Write("echo", "user's echo");
    auto target = DownloadTarget::ClaimReplacing(dir, "echo");
    ASSERT_TRUE(target);
    // Stands for a download that stopped midway; abandoning must drop these bytes without touching
    // the chosen file.
    Write("echo.part", "half");
    target->Abandon();
    EXPECT_EQ(Names(), (std::set<std::string>{"echo"}));
    EXPECT_EQ(Read("echo"), "user's echo");
}

// Completing checks that the part is still the target's own file before it replaces anything.
// Otherwise a stranger's data would take the place of the user's file.
TEST_F(DownloadTargetTest, AReplacementWhosePartWasSwappedReplacesNothing) {
    Write("echo", "user's echo");
    auto target = DownloadTarget::ClaimReplacing(dir, "echo");
    ASSERT_TRUE(target);
    // Removing first makes the following Write create a new file; writing straight away would
    // reuse the claimed one and the target would accept it.
    fs::remove(Path("echo.part"));
    Write("echo.part", "someone else's");
    EXPECT_EQ(target->Complete(), std::nullopt);
    EXPECT_EQ(Read("echo"), "user's echo");
    EXPECT_EQ(Read("echo.part"), "someone else's");
}

}  // namespace

namespace {

// FreeName gives a bare name, not a path, and reserves nothing. The later Claim agrees here
// because the folder did not change in between; a caller still has to claim the name to hold it.
TEST_F(DownloadTargetTest, ProposesTheNameClaimWouldTakeWithoutMakingIt) {
    Write("echo", "user's");
    Write("echo (1).part.wkdownload", "engine's");
    EXPECT_EQ(DownloadTarget::FreeName(dir, "echo", {".wkdownload"}), "echo (2)");
    EXPECT_EQ(Names(), (std::set<std::string>{"echo", "echo (1).part.wkdownload"}));
    auto target = DownloadTarget::Claim(dir, "echo", {".wkdownload"});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->FinalPath(), Path("echo (2)"));
}

}  // namespace
