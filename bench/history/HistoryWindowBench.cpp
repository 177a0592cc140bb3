// Times the history window with 100,000 visited addresses, written here into a temporary
// history file: from asking for the window to its rows on the screen, and from each key typed
// into its search field to the filtered rows drawn. Prints the times; judges nothing.

#include <sqlite3.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/HistoryWindow.h"
#include "platform/UrlHistory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kVisits = 100'000;
constexpr int kRuns = 5;
// Keys typed one after the other: Chinese words of the titles, then letters of the addresses.
const char* const kKeys[] = {"新", "闻", " ", "s", "i", "t", "e", "1", "2"};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts a copy and takes the element at size / 2, the upper of the two middle ones for an even
// count. The list must not be empty.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Dereferences the found position, so it too needs at least one value.
double Worst(const std::vector<double>& values) {
    return *std::ranges::max_element(values);
}

// The visits of the last 100 days, in one transaction.
void WriteVisits(const std::string& path) {
    // The object is dropped at once, which leaves the file with its tables for the plain SQLite
    // connection opened next.
    platform::UrlHistory::Open(path).reset();  // makes the tables
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Without an explicit transaction SQLite would commit each of the 100,000 inserts on its own,
    // which takes far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO urls(url, title, scheme, bare, visit_count, last_used) "
                       "VALUES(?1, ?2, 'http://', ?3, 1, ?4)",
                       -1, &insert, nullptr);
    const long long now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    static const char* const kWords[] = {"新闻", "体育", "财经", "科技", "Weather", "Mail"};
    for (int visit = 0; visit < kVisits; ++visit) {
        // Spreads the visits over 997 hosts, while the page number keeps every address distinct:
        // visit 1000 becomes site3.test/page/1000.
        const std::string bare =
            "site" + std::to_string(visit % 997) + ".test/page/" + std::to_string(visit);
        const std::string url = "http://" + bare;
        const std::string title = std::string(kWords[visit % 6]) + " 页面 " + std::to_string(visit);
        // SQLITE_TRANSIENT has SQLite copy the text, so the binding does not depend on strings
        // that end with this pass of the loop.
        sqlite3_bind_text(insert, 1, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, bare.c_str(), -1, SQLITE_TRANSIENT);
        // Steps back 86 seconds a visit: 100,000 * 86 = 8,600,000 seconds, about 99.5 days.
        sqlite3_bind_int64(insert, 4, now - visit * 86);  // 100 days
        sqlite3_step(insert);
        // A stepped statement has to be reset before new values can be bound for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Searches depth first: a child itself, then all below it, before its next sibling. The first
// match wins, so a second control of the same type placed earlier in the window would be picked
// instead. Null when there is none.
template <typename T>
T* FindChild(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* found = FindChild<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// Runs as a chain of queued calls: OnInit writes the file and queues RunOnce, which opens a window
// and hands over to WaitForRows; that measures, destroys the window and queues the next run. After
// the last one it prints, and destroying the frame ends the program.
class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        char pattern[] = "/tmp/historybench-XXXXXX";
        base_ = mkdtemp(pattern);
        const std::string path = (base_ / "history.sqlite").string();
        WriteVisits(path);
        history_ = platform::UrlHistory::Open(path, {{}, kVisits * 2});
        frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
        // Queued so that the first run starts inside the event loop, which has to be running for
        // the rows to arrive.
        CallAfter([this] { RunOnce(); });
        return true;
    }

    int OnExit() override {
        // Closes the history file before its folder is deleted. The windows get the history by
        // reference, so it has to outlive them.
        history_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
        return 0;
    }

  private:
    void RunOnce() {
        // Started before the window is constructed, so building it counts towards the opening
        // time.
        start_ = Clock::now();
        window_ = new HistoryWindow(frame_, *history_, [](const std::string&, bool) {});
        window_->Present();
        list_ = FindChild<wxDataViewCtrl>(window_);
        search_ = FindChild<wxTextCtrl>(window_);
        WaitForRows();
    }

    // The rows come from the reading thread as an event; then they are drawn.
    void WaitForRows() {
        auto* const model = static_cast<wxDataViewVirtualListModel*>(list_->GetModel());
        if (model->GetCount() == 0) {
            // Looks again through the event queue instead of looping here, since a loop would keep
            // the event that brings the rows from being handled.
            CallAfter([this] { WaitForRows(); });
            return;
        }
        list_->Update();
        opened_.push_back(Milliseconds(Clock::now() - start_));
        for (const char* key : kKeys) {
            // The keys add up in the field, so each one filters by a longer text, from "新" to "新闻
            // site12" at the end of the run. Update then draws the result within the measured
            // time.
            const Clock::time_point typed = Clock::now();
            search_->AppendText(wxString::FromUTF8(key));
            list_->Update();
            filtered_.push_back(Milliseconds(Clock::now() - typed));
        }
        window_->Destroy();
        // Each run adds one opening time and nine key times, so five runs leave 5 and 45 values
        // for the figures below.
        if (opened_.size() < kRuns) {
            CallAfter([this] { RunOnce(); });
            return;
        }
        std::printf("history window, %d visited addresses, %d runs:\n", kVisits, kRuns);
        std::printf("  ask to rows drawn       %8.1f ms median, %8.1f ms worst   (target 300 ms)\n",
                    Median(opened_), Worst(opened_));
        std::printf("  key to rows drawn       %8.1f ms median, %8.1f ms worst   (target 100 ms)\n",
                    Median(filtered_), Worst(filtered_));
        std::fflush(stdout);
        frame_->Destroy();
    }

    std::filesystem::path base_;
    std::unique_ptr<platform::UrlHistory> history_;
    wxFrame* frame_ = nullptr;
    HistoryWindow* window_ = nullptr;
    wxDataViewCtrl* list_ = nullptr;
    wxTextCtrl* search_ = nullptr;
    Clock::time_point start_;
    std::vector<double> opened_, filtered_;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
