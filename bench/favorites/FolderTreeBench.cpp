// Expanding a favourites folder of 5,000 shortcuts and 200 sub-folders in the folder tree:
// the time from the expand call to the filled level, and to the level painted once. Needs an
// X display in DISPLAY. Figures are printed, never judged.

#include <stdlib.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "favorites/FolderTreeCtrl.h"

namespace {

constexpr int kShortcuts = 5000;
constexpr int kFolders = 200;
constexpr int kRuns = 7;

// Makes no window and starts no loop: main does the work itself between wxEntryStart and
// wxEntryCleanup. Not calling the base OnInit also skips the toolkit's own command-line parsing.
class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Names in a few scripts, so the name order does its real work.
std::string NameOf(int index) {
    // The index keeps names unique while the stems repeat every six: 7 gives "News 7". A shortcut
    // and a folder of the same index differ by the ".url" ending.
    static const char* const stems[] = {"新闻", "News", "体育", "blog", "_tools", "财经"};
    return std::string(stems[index % std::size(stems)]) + " " + std::to_string(index);
}

void MakeFolder(const std::filesystem::path& big) {
    std::filesystem::create_directories(big);
    for (int index = 0; index < kShortcuts; ++index) {
        std::ofstream(big / (NameOf(index) + ".url"))
            << "[InternetShortcut]\r\nURL=http://127.0.0.1/" << index << "\r\n";
    }
    for (int index = 0; index < kFolders; ++index) {
        const auto folder = big / NameOf(index);
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "inner.url") << "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n";
    }
}

// Sorts its own copy; the seven runs give index 3. An empty list would have no element to return.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Registers the application class but leaves out the toolkit's main, since the one below has to
// drive the start, the runs and the clean-up in a fixed order.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the folder-tree bench needs an X display\n");
        return 1;
    }
    char pattern[] = "/tmp/tabrino-tree-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path root = pattern;
    MakeFolder(root / "Big");

    auto* const frame =
        new wxFrame(nullptr, wxID_ANY, "tree bench", wxDefaultPosition, wxSize(300, 600));
    auto* const tree = new CFolderTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxTR_NO_LINES | wxTR_NO_BUTTONS);
    frame->Show();
    tree->ShowFolder(root.string(), true);
    wxTreeItemIdValue cookie;
    // The shown folder holds nothing but "Big", so the root's first child is taken to be it.
    const wxTreeItemId big = tree->GetFirstChild(tree->GetRootItem(), cookie);

    std::vector<double> filled;
    std::vector<double> painted;
    for (int run = 0; run < kRuns; ++run) {
        // Each run has to start from a collapsed item, or Expand would have nothing to do. Idle
        // work left by the collapse is handled before the clock starts.
        tree->Collapse(big);
        wxTheApp->ProcessIdle();
        const auto start = Clock::now();
        tree->Expand(big);
        filled.push_back(Milliseconds(Clock::now() - start));
        // Paints what is pending at once instead of waiting for an event loop, which never runs
        // here. The painted time counts from the same start, so it includes the filled time.
        tree->Update();
        painted.push_back(Milliseconds(Clock::now() - start));
    }
    // Counts direct children only, so the "inner.url" in each sub-folder stays out: a full level
    // has 5000 + 200 = 5200 items.
    std::printf("folder tree: expand %d shortcuts + %d folders (%zu items)\n", kShortcuts, kFolders,
                tree->GetChildrenCount(big, false));
    std::printf("  filled  median %.1f ms  best %.1f ms  (target <= 100 ms)\n", Median(filled),
                *std::min_element(filled.begin(), filled.end()));
    std::printf("  painted median %.1f ms  best %.1f ms\n", Median(painted),
                *std::min_element(painted.begin(), painted.end()));

    // Destroy only queues a top-level window for deletion; with no main loop running, the idle
    // call is what deletes it, before its folder is removed and the toolkit shut down.
    frame->Destroy();
    wxTheApp->ProcessIdle();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    wxEntryCleanup();
    return 0;
}
