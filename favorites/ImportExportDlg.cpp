/*
 * Builds a modal dialog that brings bookmarks into the favourites folder or writes the favourites
 * out. The constructor finds the browser profiles and reads each one at once, so the rows of the
 * list box and the elements of found share one index. OnNext picks one of three actions by the
 * radio buttons, and both kinds of import meet in Import. An action returns true only when it was
 * carried out, and only then does the dialog close; a dismissed file chooser or a reported error
 * leaves it open for another choice.
 */
#include "favorites/ImportExportDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <memory>

#include "favorites/BookmarkImport.h"
#include "platform/DiagLog.h"
#include "platform/XdgDirs.h"

namespace {

// Imports smaller than this end before a progress bar could be read.
constexpr std::size_t kProgressFrom = 1000;

// FromUTF8 gives an empty string for malformed input, and file names on disk may hold arbitrary
// bytes. Passing the text through ValidUtf8 first keeps a label or message from vanishing because
// of one bad byte.
wxString Text(const std::string& text) {
    return wxString::FromUTF8(favorites::ValidUtf8(text));
}

const std::string kLimit = std::to_string(favorites::BookmarkTree::kMaxBookmarks);

// A profile that could not be read still gets a line, with its state in place of the count, so
// that the rows stay in step with found.
std::string ProfileLine(const favorites::BrowserProfile& profile,
                        const favorites::BookmarkReading& reading) {
    const favorites::BookmarkTree& tree = reading.tree;
    std::string state = "无法读取";
    if (reading.error.empty()) {
        state = std::to_string(tree.SourceBookmarkCount()) + " 个书签";
        if (tree.LeftOutCount() > 0) {
            state += "，一次最多导入 " + kLimit + " 个";
        }
    }
    return profile.browser + "：" + profile.name + "（" + state + "）";
}

// The counts are always reported; the sentences on cancelling, the limit and failed writes appear
// only when they apply. With 5 imported, 2 skipped, none left out and 1 failed, the text has two
// lines: the counts and the failure.
std::string ResultText(const favorites::ImportResult& result) {
    const std::string name = std::filesystem::path(result.folder).filename().string();
    std::string text = result.cancelled ? "导入已取消，已写入的收藏保留在“" + name + "”中。\n" : "";
    text += "已导入 " + std::to_string(result.imported) + " 个收藏到“" + name + "”，跳过 " +
            std::to_string(result.skipped) + " 个（分隔线、脚本和查询）。";
    if (result.leftOut > 0) {
        text += "\n已达到一次导入 " + kLimit + " 个书签的上限，另有 " +
                std::to_string(result.leftOut) + " 个书签未导入。";
    }
    if (result.failed > 0) {
        text += "\n另有 " + std::to_string(result.failed) + " 个收藏未能写入。";
    }
    return text;
}

}  // namespace

CImportExportDlg::CImportExportDlg(wxWindow* parent, std::string favoritesFolder)
    : wxDialog(parent, wxID_ANY, Text("导入和导出收藏夹")), folder(std::move(favoritesFolder)) {
    for (favorites::BrowserProfile& profile :
         favorites::FindBrowserProfiles(platform::HomeDir(), platform::ConfigHome())) {
        // The profile has to be read before the next line moves it into found.
        favorites::BookmarkReading reading = favorites::ReadBrowserProfile(profile);
        found.push_back({std::move(profile), std::move(reading)});
    }

    auto* const top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, Text("请选择要做的事：")),
             wxSizerFlags().Border());
    // wxRB_GROUP starts a new group, which the radio buttons created later without the flag join.
    // This one must therefore be created first.
    fromBrowser = new wxRadioButton(this, IDC_FROM_BROWSER, Text("从本机的浏览器导入(&B)"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    top->Add(fromBrowser, wxSizerFlags().Border(wxLEFT | wxRIGHT));
    profiles = new wxListBox(this, IDC_PROFILES, wxDefaultPosition, wxSize(420, 120));
    std::string lines;
    for (const Found& each : found) {
        const std::string line = ProfileLine(each.profile, each.reading);
        profiles->Append(Text(line));
        lines += (lines.empty() ? "" : "\n") + line;
    }
    platform::DiagLog::Write("import-profiles", {{"lines", lines}});
    top->Add(profiles, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 20));
    if (found.empty()) {
        top->Add(new wxStaticText(this, wxID_STATIC, Text("本机上没有找到浏览器的书签。")),
                 wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, 20));
    }
    fromFile = new wxRadioButton(this, IDC_FROM_FILE, Text("从书签文件导入(&F)..."));
    top->Add(fromFile, wxSizerFlags().Border());
    toFile = new wxRadioButton(this, IDC_TO_FILE, Text("导出到书签文件(&E)..."));
    top->Add(toFile, wxSizerFlags().Border());

    auto* const buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* const next = new wxButton(this, wxID_OK, Text("下一步(&N)"));
    next->SetDefault();
    buttons->Add(next, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(new wxButton(this, wxID_CANCEL, Text("取消")));
    top->Add(buttons, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);
    CentreOnParent();

    // With no profile to offer, the browser choice is disabled and the file import is preselected,
    // so one usable choice is always set.
    if (found.empty()) {
        fromBrowser->Disable();
        profiles->Disable();
        fromFile->SetValue(true);
        fromFile->SetFocus();
    } else {
        fromBrowser->SetValue(true);
        profiles->SetSelection(0);
        profiles->SetFocus();
    }
    // This handler does not skip the event, so the dialog's own handling of wxID_OK does not close
    // it before the action has succeeded. wxID_CANCEL is left to wxDialog.
    Bind(wxEVT_BUTTON, &CImportExportDlg::OnNext, this, wxID_OK);
    Bind(wxEVT_LISTBOX_DCLICK, &CImportExportDlg::OnNext, this, IDC_PROFILES);
    Bind(wxEVT_RADIOBUTTON, &CImportExportDlg::OnChoice, this, IDC_FROM_BROWSER, IDC_TO_FILE);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { fromBrowser->SetValue(true); }, IDC_PROFILES);
}

// The list can be used only while the browser choice is set. When no profile was found that button
// is disabled, so an empty list is not enabled here.
void CImportExportDlg::OnChoice(wxCommandEvent&) {
    profiles->Enable(fromBrowser->GetValue());
}

// Export needs no test of its own, as one button of the group is always set. EndModal requires
// that the dialog was shown with ShowModal.
void CImportExportDlg::OnNext(wxCommandEvent&) {
    const bool done = fromBrowser->GetValue() ? ImportFromBrowser()
                      : fromFile->GetValue()  ? ImportFromFile()
                                              : ExportToFile();
    if (done) {
        EndModal(wxID_OK);
    }
}

bool CImportExportDlg::ImportFromBrowser() {
    const int chosen = profiles->GetSelection();
    // wxNOT_FOUND is negative, so it is tested before the cast to an unsigned type.
    if (chosen == wxNOT_FOUND || static_cast<std::size_t>(chosen) >= found.size()) {
        return false;
    }
    // The reading dates from the opening of the dialog; the profile is not read again here.
    const Found& source = found[static_cast<std::size_t>(chosen)];
    return Import(source.reading, source.profile.browser);
}

bool CImportExportDlg::ImportFromFile() {
    wxFileDialog chooser(this, Text("选择要导入的书签文件"), wxEmptyString, wxEmptyString,
                         Text("书签文件 (*.html;*.htm)|*.html;*.htm;*.HTML;*.HTM|所有文件 (*)|*"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK) {
        return false;
    }
    const std::string path = chooser.GetPath().utf8_string();
    // The file's name with its extension, such as "old.html", stands in for the browser's name as
    // the source.
    return Import(favorites::ReadBookmarksFile(path),
                  std::filesystem::path(path).filename().string());
}

bool CImportExportDlg::ExportToFile() {
    wxFileDialog chooser(this, Text("把收藏夹导出到书签文件"), wxEmptyString,
                         wxASCII_STR("bookmarks.html"), Text("书签文件 (*.html)|*.html"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK) {
        return false;
    }
    const std::string path = chooser.GetPath().utf8_string();
    const std::optional<std::size_t> count = favorites::ExportFavorites(folder, path);
    // This tests whether there is a count, not its value: an export of 0 favourites is still a
    // success.
    if (!count) {
        Tell("导出收藏", "无法写入文件“" + path + "”。", wxICON_ERROR);
        return false;
    }
    Tell("导出收藏", "已把 " + std::to_string(*count) + " 个收藏导出到“" + path + "”。",
         wxICON_INFORMATION);
    return true;
}

bool CImportExportDlg::Import(const favorites::BookmarkReading& reading,
                              const std::string& source) {
    // A reading with an error is reported before its tree is looked at, and nothing is written.
    if (!reading.error.empty()) {
        Tell("导入收藏", reading.error, wxICON_ERROR);
        return false;
    }
    const std::size_t total = reading.tree.Entries().size();
    std::unique_ptr<wxProgressDialog> progress;
    // With 999 entries no progress dialog is made, and the callback below always returns true, so
    // such an import cannot be cancelled. From 1000 on it can.
    if (total >= kProgressFrom) {
        progress = std::make_unique<wxProgressDialog>(
            Text("导入收藏"), Text("正在从 " + source + " 导入收藏……"), static_cast<int>(total),
            this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    }
    const favorites::ImportResult result =
        favorites::ImportBookmarks(reading.tree, folder, favorites::ImportFolderName(source),
                                   [&progress](std::size_t done, std::size_t) {
                                       // Update returns false once the user has pressed Cancel,
                                       // which passes the wish to stop on to ImportBookmarks.
                                       return !progress || progress->Update(static_cast<int>(done));
                                   });
    // The progress dialog is application-modal and disables the other windows, so it must be gone
    // before a message is shown.
    progress.reset();
    // An empty folder name means that nothing could be created. A cancelled import, or one with
    // some failed writes, has a folder, counts as done and closes the dialog.
    if (result.folder.empty()) {
        Tell("导入收藏", "无法在“" + folder + "”中创建导入的文件夹。", wxICON_ERROR);
        return false;
    }
    Tell("导入收藏", ResultText(result), wxICON_INFORMATION);
    return true;
}

// The message is logged first because wxMessageBox blocks until the user dismisses it.
void CImportExportDlg::Tell(const std::string& title, const std::string& text, long icon) {
    platform::DiagLog::Write("import-message", {{"title", title}, {"text", text}});
    wxMessageBox(Text(text), Text(title), wxOK | icon, this);
}
