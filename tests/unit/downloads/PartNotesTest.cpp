/*
 * Tests the notes kept on disk about part files, which let a later run remove what an ended one
 * left behind. A forked child claims a part file, notes it and exits without finishing; the parent
 * may then alter the folder and calls RemoveLeftovers. A leftover goes only if the process that
 * noted it has ended and the file at that path is still the one it made. The notes folder is the
 * only link between the two processes, so the child must have ended before the cleanup starts.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "browser/DownloadTarget.h"
#include "browser/PartNotes.h"

namespace {

namespace fs = std::filesystem;
using browser::DownloadTarget;
using browser::PartNotes;

// Notes and downloads live in sibling folders under one root, so Names() does not see the notes
// and NoteCount() does not see the downloads.
class PartNotesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "part-notes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        downloads = root + "/下载";
        fs::create_directory(downloads);
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds a new object per call, so what one call knows of an earlier one has to come from the
    // folder on disk.
    PartNotes Notes() const { return PartNotes(root + "/notes"); }

    std::string Path(const std::string& name) const { return downloads + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(downloads)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // The folder need not exist before the first note is written, and that counts as zero.
    std::size_t NoteCount() const {
        const fs::path dir = root + "/notes";
        return fs::exists(dir)
                   ? static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}))
                   : 0U;
    }

    // A process that claims a part file for name, notes it and ends without finishing: what a
    // killed run leaves. remade: the writer made the part file anew first, as the engine does.
    void ClaimInEndedProcess(const std::string& name, bool remade = false) const {
        // A real second process is needed: a note made by the test process itself belongs to a
        // running owner, and its part file would be spared.
        const pid_t child = fork();
        if (child == 0) {
            auto target = DownloadTarget::Claim(downloads, name, {".wkdownload"});
            if (target && remade) {
                fs::remove(target->PartPath());
                std::ofstream(target->PartPath());
                // The remade part is another file than the claimed one. Adopting it before the
                // note is written makes PartId describe the file that is really there.
                target->Adopt();
            }
            // Note returns an empty string when it could not store anything; the child reports
            // that through its exit code, since a failed assertion in it would not reach the
            // parent.
            const bool noted =
                target && !Notes().Note(target->PartPath(), target->PartId()).empty();
            // _exit runs no destructors or exit handlers, so the part file and note stay as a
            // killed run leaves them, and the child does not go on to run further tests.
            _exit(noted ? 0 : 1);
        }
        int status = 0;
        // Waiting also reaps the child, so its process is fully gone when the cleanup asks whether
        // the owner still runs.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::string root;
    std::string downloads;
};

// The part file and its suffixed companion stand or fall together: if the part is no longer the
// noted file, both stay. The note goes in all four cases, so a later run does not look at that
// path again.
TEST_F(PartNotesTest, RemovesWhatAnEndedRunLeftWhileItIsStillTheFileItMade) {
    const struct {
        const char* name;
        // What happens at the part's name after the run ended.
        std::function<void()> after;
        std::set<std::string> left;
    } cases[] = {
        {"AsLeft", [this] { Write("report.pdf.part.wkdownload", "half the data"); }, {}},
        {"ReplacedByAnotherFile",
         [this] {
             // Removing first matters, as writing over the noted file would leave it the same file
             // and it would be deleted.
             fs::remove(Path("report.pdf.part"));
             Write("report.pdf.part", "another program's");
         },
         {"report.pdf.part"}},
        {"ReplacedByALink",
         [this] {
             fs::remove(Path("report.pdf.part"));
             fs::create_symlink(Path("elsewhere"), Path("report.pdf.part"));
             Write("report.pdf.part.wkdownload", "not to be followed");
         },
         {"report.pdf.part", "report.pdf.part.wkdownload"}},
        {"Gone", [this] { fs::remove(Path("report.pdf.part")); }, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(downloads);
        fs::create_directory(downloads);
        // Another program's part file, never noted, stays whatever happens.
        Write("other.part", "someone else's download");
        ClaimInEndedProcess("report.pdf");
        c.after();
        Notes().RemoveLeftovers({".wkdownload"});
        std::set<std::string> left = c.left;
        left.insert("other.part");
        EXPECT_EQ(Names(), left) << c.name;
        EXPECT_EQ(NoteCount(), 0U) << c.name;
    }
}

TEST_F(PartNotesTest, APartFileTheWriterMadeAnewGoesOnceAdopted) {
    ClaimInEndedProcess("remade.bin", true);
    // The result lists the part files that were removed, by full path.
    EXPECT_EQ(Notes().RemoveLeftovers({".wkdownload"}),
              std::vector<std::string>{Path("remade.bin.part")});
    EXPECT_TRUE(Names().empty());
}

TEST_F(PartNotesTest, APartOfARunningProcessStaysUntilItsNoteIsForgotten) {
    auto target = DownloadTarget::Claim(downloads, "live.bin", {".wkdownload"});
    ASSERT_TRUE(target);
    const std::string note = Notes().Note(target->PartPath(), target->PartId());
    ASSERT_FALSE(note.empty());
    // The owner is this very process, so the cleanup must leave both the part and its note alone.
    EXPECT_TRUE(Notes().RemoveLeftovers({".wkdownload"}).empty());
    EXPECT_EQ(Names(), std::set<std::string>{"live.bin.part"});
    ASSERT_TRUE(target->Complete());
    // Completing the download does not drop the note; the caller does that with the string Note
    // returned, after the data have their final name.
    PartNotes::Forget(note);
    EXPECT_EQ(NoteCount(), 0U);
    EXPECT_EQ(Names(), std::set<std::string>{"live.bin"});
}

TEST_F(PartNotesTest, ADamagedNoteIsDroppedAndRemovesNothing) {
    Write("kept.part", "");
    // A file stream does not create folders, and no note has been written yet that would have made
    // this one.
    fs::create_directory(root + "/notes");
    std::ofstream(root + "/notes/1-00000000000000ff.part-note") << "tabrino-part-note 1\nowner\t1";
    // A valid note lies beside the broken one to show that the broken one does not stop the pass:
    // "gone.txt.part" goes and both notes are dropped.
    ClaimInEndedProcess("gone.txt");
    const auto removed = Notes().RemoveLeftovers({".wkdownload"});
    EXPECT_EQ(removed, std::vector<std::string>{Path("gone.txt.part")});
    EXPECT_EQ(Names(), std::set<std::string>{"kept.part"});
    EXPECT_EQ(NoteCount(), 0U);
}

}  // namespace
