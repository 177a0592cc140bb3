// Times the favourites drop-down for large folders, made here in a temporary folder: 10,000
// shortcuts in 500 folders, then 10,000 and 100,000 shortcuts in one folder. Prints the time to
// read the folder into the model, to make the menu, and to show it on the screen; judges
// nothing.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <stdlib.h>
#include <unistd.h>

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

constexpr int kRuns = 5;

void WriteShortcut(const std::filesystem::path& file, const std::string& url) {
    std::ofstream(file, std::ios::binary) << "[InternetShortcut]\r\nURL=" << url << "\r\n";
}

// 25 top folders of 20 sub-folders each, 20 shortcuts in every sub-folder.
void MakeTree(const std::filesystem::path& root) {
    for (int folder = 0; folder < 500; ++folder) {
        const std::filesystem::path dir =
            root / ("分类 " + std::to_string(folder / 20)) / ("文件夹 " + std::to_string(folder));
        std::filesystem::create_directories(dir);
        for (int item = 0; item < 20; ++item) {
            WriteShortcut(dir / ("网站 " + std::to_string(item) + ".url"),
                          "http://site" + std::to_string(folder) + ".test/" + std::to_string(item));
        }
    }
}

// `count` shortcuts in one folder, as an import of a large profile makes; all but the first
// are links to it, which costs the folder's reader the same.
void MakeFlat(const std::filesystem::path& root, int count) {
    constexpr int kLinksPerFile = 50'000;  // ext4 takes 65,000 links to one file
    std::filesystem::create_directories(root);
    std::filesystem::path file;
    for (int item = 0; item < count; ++item) {
        const std::filesystem::path name = root / ("网站 " + std::to_string(item) + ".url");
        if (item % kLinksPerFile == 0) {
            file = name;
            WriteShortcut(file, "http://site.test/" + std::to_string(item));
        } else {
            std::filesystem::create_hard_link(file, name);
        }
    }
}

struct Shape {
    const char* name;
    void (*make)(const std::filesystem::path& root);
};

const Shape kShapes[] = {
    {"10,000 shortcuts in 500 folders", MakeTree},
    {"10,000 shortcuts in one folder",
     [](const std::filesystem::path& root) { MakeFlat(root, 10'000); }},
    {"100,000 shortcuts in one folder",
     [](const std::filesystem::path& root) { MakeFlat(root, 100'000); }},
};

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
        base_ = mkdtemp(pattern);
        frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
        frame_->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent&) { OnMenuShown(); });
        CallAfter([this] { StartShape(); });
        return true;
    }

    int OnExit() override {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
        return 0;
    }

  private:
    void StartShape() {
        root_ = base_ / std::to_string(shape_);
        kShapes[shape_].make(root_);
        sync();
        model_.clear(), menu_.clear(), shown_.clear();
        RunOnce();
    }

    void EndShape() {
        std::printf("favourites menu, %s, median of %d runs:\n", kShapes[shape_].name, kRuns);
        std::printf("  read folder into model  %8.1f ms\n", Median(model_));
        std::printf("  make menu               %8.1f ms\n", Median(menu_));
        std::printf("  press to menu shown     %8.1f ms   (target 150 ms)\n", Median(shown_));
        std::fflush(stdout);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        if (++shape_ < std::size(kShapes)) {
            CallAfter([this] { StartShape(); });
        } else {
            frame_->Destroy();
        }
    }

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
            CallAfter([this] { EndShape(); });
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

    std::filesystem::path base_;
    std::filesystem::path root_;
    std::size_t shape_ = 0;
    wxFrame* frame_ = nullptr;
    Clock::time_point start_;
    std::vector<double> model_, menu_, shown_;
    wxTimer closer_;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
