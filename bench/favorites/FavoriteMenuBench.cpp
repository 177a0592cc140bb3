// Times the favourites drop-down for a large folder: 10,000 shortcuts in 500 folders, made
// here in a temporary folder. Prints the time to read the folder into the model, to make the
// menu, and to show it on the screen; judges nothing.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "favorites/FavoriteMenu.h"
#include "favorites/FavoriteMenuUi.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 500;
constexpr int kShortcutsPerFolder = 20;
constexpr int kRuns = 5;

// 25 top folders of 20 sub-folders each, 20 shortcuts in every sub-folder.
void MakeTree(const std::filesystem::path& root) {
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::filesystem::path dir =
            root / ("分类 " + std::to_string(folder / 20)) / ("文件夹 " + std::to_string(folder));
        std::filesystem::create_directories(dir);
        for (int item = 0; item < kShortcutsPerFolder; ++item) {
            std::ofstream(dir / ("网站 " + std::to_string(item) + ".url"), std::ios::binary)
                << "[InternetShortcut]\r\nURL=http://site" << folder << ".test/" << item << "\r\n";
        }
    }
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        char pattern[] = "/tmp/favbench-XXXXXX";
        root_ = mkdtemp(pattern);
        MakeTree(root_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
        frame_->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent&) { OnMenuShown(); });
        CallAfter([this] { RunOnce(); });
        return true;
    }

    int OnExit() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        std::printf("favourites menu, %d shortcuts in %d folders, median of %d runs:\n",
                    kFolders * kShortcutsPerFolder, kFolders, kRuns);
        std::printf("  read folder into model  %8.1f ms\n", Median(model_));
        std::printf("  make menu               %8.1f ms\n", Median(menu_));
        std::printf("  press to menu shown     %8.1f ms   (target 150 ms)\n", Median(shown_));
        return 0;
    }

  private:
    void RunOnce() {
        start_ = Clock::now();
        const favorites::FavoriteMenu model = favorites::BuildFavoriteMenuModel(root_.string());
        const Clock::time_point built = Clock::now();
        std::unique_ptr<wxMenu> menu = favorites::MakeFavoriteMenu(model);
        const Clock::time_point made = Clock::now();
        model_.push_back(Milliseconds(built - start_));
        menu_.push_back(Milliseconds(made - built));
        frame_->PopupMenu(menu.get(), 0, 0);
        if (model_.size() < kRuns) {
            CallAfter([this] { RunOnce(); });
        } else {
            frame_->Destroy();
        }
    }

    // The menu is on the screen: note the time, then close it.
    void OnMenuShown() {
        if (shown_.size() < model_.size()) {
            shown_.push_back(Milliseconds(Clock::now() - start_));
            closer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseMenu(); });
            closer_.StartOnce(1);
        }
    }

    void CloseMenu() { wxUIActionSimulator().Char(WXK_ESCAPE); }

    std::filesystem::path root_;
    wxFrame* frame_ = nullptr;
    Clock::time_point start_;
    std::vector<double> model_, menu_, shown_;
    wxTimer closer_;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
