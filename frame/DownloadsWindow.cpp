#include "frame/DownloadsWindow.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <string>

#include "browser/DownloadList.h"
#include "platform/DiagLog.h"
#include "platform/DrawnAccessible.h"

namespace {

wxString Text(const std::string& text) {
    return wxString::FromUTF8(text);
}

std::string InfoText(const browser::DownloadItem& item) {
    std::string info = browser::StateText(item);
    for (const std::string& part : {browser::BytesText(item), browser::SpeedText(item)}) {
        if (!part.empty()) {
            info += "    " + part;
        }
    }
    return info;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DownloadsWindow::DownloadsWindow(wxWindow* parent, browser::DownloadList& list)
    // Kept above its main window, which stays usable beside it.
    : wxFrame(parent, wxID_ANY, Text("下载"), wxDefaultPosition, wxSize(560, 320),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      list(list) {
    rows = new wxScrolledWindow(this, wxID_ANY);
    rowSizer = new wxBoxSizer(wxVERTICAL);
    rows->SetSizer(rowSizer);
    rows->SetScrollRate(0, 10);
    rows->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (presenting) {
            CallAfter([this] { BringNewestIntoView(); });
        }
    });
    // The window belongs to its main window and comes back from the menu.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            Hide();
        } else {
            event.Skip();
        }
    });
    CentreOnParent();
    token = list.Subscribe([this](int id) { OnChange(id); });
    for (const browser::DownloadItem& item : list.Items()) {
        OnChange(item.id);
    }
}

DownloadsWindow::~DownloadsWindow() {
    list.Unsubscribe(token);
}

void DownloadsWindow::Present() {
    Show();
    // Shown for the first time, the window lays itself out only once the toolkit has placed
    // it; its rows fill it now, so the newest is brought into the view it will have.
    Layout();
    Raise();
    // A hidden window keeps no scroll position: the newest row is brought into view, and
    // where it is reported, once the window is laid out at its size.
    presenting = true;
    CallAfter([this] { BringNewestIntoView(); });
}

void DownloadsWindow::BringNewestIntoView() {
    const auto found = shown.find(newest);
    const wxRect area(wxPoint(0, 0), rows->GetClientSize());
    if (!presenting || found == shown.end()) {
        return;
    }
    // Until the window manager has given the window its size the rows have none to scroll
    // in; the size's arrival brings this back.
    if (area.GetHeight() <
        found->second.folder->GetRect().GetBottom() - found->second.name->GetRect().GetTop()) {
        return;
    }
    presenting = false;
    ScrollToNewest();
    const wxRect name = found->second.name->GetRect();
    const wxRect folder = found->second.folder->GetRect();
    platform::DiagLog::Write("downloads-window", {},
                             {{"rows", static_cast<int>(shown.size())},
                              {"newest", newest},
                              {"newest_top", name.GetTop()},
                              {"newest_bottom", folder.GetBottom()},
                              {"buttons_right", folder.GetRight()},
                              {"width", area.GetWidth()},
                              {"height", area.GetHeight()}});
}

void DownloadsWindow::OnChange(int id) {
    const browser::DownloadItem* const item = list.Find(id);
    if (item == nullptr) {
        return;
    }
    auto found = shown.find(id);
    Row& row = found != shown.end() ? found->second : AddRow(id);
    ShowItem(row, *item);
}

DownloadsWindow::Row& DownloadsWindow::AddRow(int id) {
    Row& row = shown[id];
    auto* const box = new wxBoxSizer(wxVERTICAL);
    row.name = new wxStaticText(rows, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE);
    row.gauge = new wxGauge(rows, wxID_ANY, 100);
    row.info = new wxStaticText(rows, wxID_ANY, wxEmptyString);
    auto* const buttons = new wxBoxSizer(wxHORIZONTAL);
    row.cancel = new wxButton(rows, wxID_ANY, Text("取消"));
    row.open = new wxButton(rows, wxID_ANY, Text("打开"));
    row.folder = new wxButton(rows, wxID_ANY, Text("打开所在文件夹"));
    row.cancel->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { list.Cancel(id); });
    row.open->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Open(id, false); });
    row.folder->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Open(id, true); });
    buttons->Add(row.cancel, 0, wxRIGHT, 6);
    buttons->Add(row.open, 0, wxRIGHT, 6);
    buttons->Add(row.folder, 0);
    box->Add(row.name, 0, wxEXPAND | wxBOTTOM, 2);
    box->Add(row.gauge, 0, wxEXPAND | wxBOTTOM, 2);
    box->Add(row.info, 0, wxEXPAND | wxBOTTOM, 4);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    rowSizer->Add(box, 0, wxEXPAND | wxALL, 8);
    rows->FitInside();
    rows->Layout();
    newest = id;
    ScrollToNewest();
    return row;
}

void DownloadsWindow::ScrollToNewest() {
    int unitX = 0;
    int unitY = 0;
    rows->GetScrollPixelsPerUnit(&unitX, &unitY);
    // The last row is the newest: past the end, the window scrolls as far as it goes.
    rows->Scroll(-1, unitY > 0 ? rows->GetVirtualSize().y / unitY + 1 : 0);
}

void DownloadsWindow::ShowItem(Row& row, const browser::DownloadItem& item) {
    const std::string name = browser::NameText(item);
    if (const wxString file = Text(name); row.name->GetLabel() != file) {
        row.name->SetLabel(file);
        // Every row's bar and buttons are alike; the file tells a screen reader which is whose.
        platform::SetAccessibleName(*row.gauge, file);
        for (wxWindow* const button : {row.cancel, row.open, row.folder}) {
            platform::SetAccessibleDescription(*button, file);
        }
    }
    row.name->SetToolTip(Text(item.path.empty() ? item.url : item.path));
    if (const auto percent = browser::Percent(item)) {
        row.gauge->SetValue(*percent);
    } else if (item.state == browser::DownloadState::kRunning) {
        row.gauge->Pulse();
    } else {
        row.gauge->SetValue(0);
    }
    const std::string info = InfoText(item);
    row.info->SetLabel(Text(info));
    const bool going = item.state == browser::DownloadState::kChoosing ||
                       item.state == browser::DownloadState::kRunning;
    const bool done = item.state == browser::DownloadState::kDone;
    row.cancel->Enable(going);
    row.open->Enable(done);
    row.folder->Enable(done);
    rows->Layout();
    const std::string state = browser::StateText(item);
    if (item.state == browser::DownloadState::kRunning) {
        platform::DiagLog::Write(
            "download-progress",
            {{"name", name}, {"bytes", browser::BytesText(item)}, {"info", info}},
            {{"id", item.id},
             {"received", static_cast<long long>(item.received)},
             {"total", static_cast<long long>(item.total)},
             {"percent", browser::Percent(item).value_or(-1)}});
    }
    if (state != row.shownState) {
        row.shownState = state;
        platform::DiagLog::Write("download-state",
                                 {{"name", name}, {"state", state}, {"info", info}},
                                 {{"id", item.id}});
    }
}

void DownloadsWindow::Open(int id, bool folder) const {
    const browser::DownloadItem* const item = list.Find(id);
    if (item == nullptr || item->state != browser::DownloadState::kDone) {
        return;
    }
    const std::string target = folder ? FolderOf(item->path) : item->path;
    // The desktop's own handler for the file or folder; no shell ever sees the name.
    const bool launched = wxLaunchDefaultApplication(Text(target));
    platform::DiagLog::Write("download-open", {{"path", target}},
                             {{"id", id}, {"launched", launched ? 1 : 0}});
}
