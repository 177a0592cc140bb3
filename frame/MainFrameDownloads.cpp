// The downloads of the window: where each goes (the toolkit's save dialog), the "下载" window
// that lists them, and their count in the message pane.
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <string>

#include "browser/DownloadList.h"
#include "frame/DownloadsWindow.h"
#include "frame/MainFrame.h"
#include "kit/CCJStatusBar.h"
#include "platform/DiagLog.h"
#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

namespace {

wxString Text(const std::string& text) {
    return wxString::FromUTF8(text);
}

}  // namespace

void CMainFrame::BindDownloadCommands() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowDownloads(); }, res::ID_DOWNLOADS);
    browser::DownloadList& list = browser::DownloadList::Program();
    downloadsToken = list.Subscribe([this](int id) { OnDownloadChange(id); });
    list.SetChooser([this](int id, const std::string& folder, const std::string& name,
                           browser::DownloadList::Answer answer) {
        // Asked from inside the engine's signal: the dialog runs once that has returned.
        CallAfter(
            [this, id, folder, name, answer] { ChooseDownloadPath(id, folder, name, answer); });
    });
}

void CMainFrame::UnbindDownloads() {
    browser::DownloadList& list = browser::DownloadList::Program();
    if (downloadsToken != 0) {
        list.Unsubscribe(downloadsToken);
        list.SetChooser(nullptr);
        downloadsToken = 0;
    }
}

void CMainFrame::ShowDownloads() {
    if (downloadsWindow == nullptr) {
        // Owned by this window, as its child.
        downloadsWindow = new DownloadsWindow(this, browser::DownloadList::Program());
    }
    downloadsWindow->Present();
}

void CMainFrame::OnDownloadChange(int id) {
    const browser::DownloadList& list = browser::DownloadList::Program();
    const browser::DownloadItem* const item = list.Find(id);
    // The window comes up once for each download that went ahead, or failed by itself; one the
    // user declined in its own save dialog is only listed, as cancelled.
    if (item != nullptr && item->state != browser::DownloadState::kChoosing &&
        item->state != browser::DownloadState::kCancelled && downloadsPresented.insert(id).second) {
        ShowDownloads();
    }
    const std::size_t running = list.RunningCount();
    if (running != downloadsRunning) {
        downloadsRunning = running;
        SetMessageText(messageText);
        platform::DiagLog::Write("download-count", {{"text", browser::RunningCountText(running)}},
                                 {{"running", static_cast<long long>(running)}});
    }
}

void CMainFrame::ChooseDownloadPath(int id, const std::string& folder, const std::string& name,
                                    const std::function<void(std::optional<std::string>)>& answer) {
    // The toolkit's own dialog asks before it lets the user pick a file that exists.
    if (downloadDialog == nullptr) {
        downloadDialog =
            new wxFileDialog(this, Text("保存下载的文件"), wxEmptyString, wxEmptyString,
                             Text("所有文件 (*)|*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    }
    downloadDialog->SetDirectory(Text(folder));
    downloadDialog->SetFilename(Text(name));
    platform::DiagLog::Write("download-dialog", {{"folder", folder}, {"name", name}}, {{"id", id}});
    if (downloadDialog->ShowModal() != wxID_OK) {
        answer(std::nullopt);
        return;
    }
    const std::string path = downloadDialog->GetPath().utf8_string();
    platform::RememberSaveFolder(platform::Profile(), path);
    answer(path);
}

std::string CMainFrame::MessageWithDownloads(const std::string& text) const {
    if (downloadsRunning == 0) {
        return text;
    }
    const std::string idle = res::LoadString(res::AFX_IDS_IDLEMESSAGE).value_or("");
    return text.empty() || text == idle ? browser::RunningCountText(downloadsRunning) : text;
}

bool CMainFrame::MayQuitWithDownloads() {
    const std::size_t running = browser::DownloadList::Program().RunningCount();
    if (running == 0) {
        return true;
    }
    const std::string question =
        "有 " + std::to_string(running) + " 个下载正在进行。退出将取消这些下载。确定要退出吗？";
    wxMessageDialog dialog(this, Text(question), Text("Tabrino"),
                           wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    dialog.SetYesNoLabels(Text("退出"), Text("取消"));
    platform::DiagLog::Write("quit-question", {{"text", question}},
                             {{"running", static_cast<long long>(running)}});
    const bool quit = dialog.ShowModal() == wxID_YES;
    platform::DiagLog::Write("quit-answer", {{"answer", quit ? "quit" : "stay"}});
    return quit;
}
