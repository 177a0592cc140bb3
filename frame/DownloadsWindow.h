#pragma once

#include <wx/frame.h>

#include <map>

class wxBoxSizer;
class wxButton;
class wxGauge;
class wxScrolledWindow;
class wxStaticText;

namespace browser {
class DownloadList;
struct DownloadItem;
}  // namespace browser

// The "下载" window of a main window: every download of the run with its progress, size,
// speed and state, and what can be done with it. Closing it only hides it.
class DownloadsWindow : public wxFrame {
  public:
    DownloadsWindow(wxWindow* parent, browser::DownloadList& list);
    ~DownloadsWindow() override;

    // Shown and in front.
    void Present();

  private:
    struct Row {
        wxStaticText* name = nullptr;
        wxGauge* gauge = nullptr;
        wxStaticText* info = nullptr;
        wxButton* cancel = nullptr;
        wxButton* open = nullptr;
        wxButton* folder = nullptr;
        std::string shownState;
    };

    void OnChange(int id);
    Row& AddRow(int id);
    // Brings the newest row into view.
    void ScrollToNewest();
    // Once the shown window has its size: the newest row in view, and where it is.
    void BringNewestIntoView();
    void ShowItem(Row& row, const browser::DownloadItem& item);
    void Open(int id, bool folder) const;

    browser::DownloadList& list;
    int token = 0;
    wxScrolledWindow* rows = nullptr;
    wxBoxSizer* rowSizer = nullptr;
    std::map<int, Row> shown;
    int newest = 0;
    // Shown, and the newest row not yet brought into view at the window's size.
    bool presenting = false;
};
