/*
 * Runs the dialog that stores a page as a shortcut file in a chosen favourites folder. The
 * constructor builds the controls, installs default questions that the setters can replace, and
 * binds the buttons. OK leads through Apply, which writes the file and closes the dialog only on
 * success; the new folder button leads to AddFolder, which changes the folder tree and leaves the
 * dialog open. The name field is read anew each time, and SafeShortcutName decides in each place
 * whether it is usable.
 */
#include "favorites/AddFavoriteDlg.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "favorites/FavoriteFolderView.h"
#include "favorites/FavoriteItems.h"
#include "favorites/FavoritesFolder.h"
#include "favorites/ShortcutWriter.h"

namespace {

// Expects UTF-8, as the literals here are; wx gives an empty string for bytes that are not valid
// UTF-8.
wxString Text(const std::string& text) {
    return wxString::FromUTF8(text);
}

}  // namespace

// The parameter url is moved into the member of the same name and hides it, so the body must write
// this->url. A plain url there would read the moved-from string.
CAddFavoriteDlg::CAddFavoriteDlg(wxWindow* parent, std::string folder, const std::string& title,
                                 std::string url)
    : wxDialog(parent, wxID_ANY, Text("添加到收藏夹"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      url(std::move(url)) {
    auto* const top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, Text("名称：")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    // The controls are children of the dialog, which destroys them; the raw pointers kept in the
    // members own nothing.
    name = new wxTextCtrl(this, IDC_NAME, Text(title.empty() ? this->url : title),
                          wxDefaultPosition, wxSize(360, -1));
    top->Add(name, wxSizerFlags().Expand().Border());
    top->Add(new wxStaticText(this, wxID_STATIC, Text("创建位置：")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT));
    folders = new CFavoriteFolderView(this, IDC_FOLDERS, std::move(folder), false);
    top->Add(folders, wxSizerFlags(1).Expand().Border());

    auto* const buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_NEW_FOLDER, Text("新建文件夹(&N)…")));
    buttons->AddStretchSpacer();
    ok = new wxButton(this, wxID_OK, Text("确定"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(new wxButton(this, wxID_CANCEL, Text("取消")));
    top->Add(buttons, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);
    CentreOnParent();

    // Both questions go through replaceable functions, so Apply and AddFolder can run without
    // these modal boxes.
    confirmReplace = [this](const wxString& question) {
        return wxMessageBox(question, GetTitle(), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    };
    askFolderName = [this] {
        return wxGetTextFromUser(Text("文件夹名称："), Text("新建文件夹"), Text("新建文件夹"),
                                 this);
    };
    // The text handler is bound only below, so the first state of OK is worked out here from the
    // same text that the name field was given.
    ok->Enable(!favorites::SafeShortcutName(title.empty() ? this->url : title).empty());
    Bind(wxEVT_BUTTON, &CAddFavoriteDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CAddFavoriteDlg::OnNewFolder, this, IDC_NEW_FOLDER);
    Bind(wxEVT_TEXT, &CAddFavoriteDlg::OnNameChanged, this, IDC_NAME);
}

// Writes in up to two steps: first without replacing, and only after a confirmed question with
// replacing. A refusal or a failure returns false, and the path of an earlier success stays in
// written.
bool CAddFavoriteDlg::Apply() {
    const std::string shortcut = favorites::SafeShortcutName(name->GetValue().utf8_string());
    const std::string folder = folders->SelectedFolder();
    // The name is tested again although OK is disabled for a bad one, because Apply is public and
    // can be called directly. An empty name stops here before the folder is touched.
    if (shortcut.empty() || !favorites::EnsureFavoritesFolder(folder)) {
        wxMessageBox(Text("无法在“" + folder + "”中保存收藏。"), GetTitle(), wxOK | wxICON_ERROR,
                     this);
        return false;
    }
    favorites::WriteResult result = favorites::WriteShortcut(folder, shortcut, url, false);
    if (result == favorites::WriteResult::Exists) {
        if (!confirmReplace(Text("“" + shortcut + "”已存在，要替换吗？"))) {
            return false;
        }
        result = favorites::WriteShortcut(folder, shortcut, url, true);
    }
    // Judges whichever write came last, so a failed replacement is reported as well.
    if (result != favorites::WriteResult::Written) {
        wxMessageBox(Text("无法保存收藏“" + shortcut + "”。"), GetTitle(), wxOK | wxICON_ERROR,
                     this);
        return false;
    }
    written = folder + "/" + shortcut + ".url";
    return true;
}

bool CAddFavoriteDlg::AddFolder() {
    const wxString wanted = askFolderName();
    const wxTreeItemId parent = folders->FindPath(folders->SelectedFolder());
    // No name, no matching tree item and an unusable parent folder all end here without a message;
    // only a failed creation below is reported.
    if (wanted.empty() || !parent.IsOk() ||
        !favorites::EnsureFavoritesFolder(folders->PathOf(parent))) {
        return false;
    }
    const std::string made =
        favorites::MakeNewFolder(folders->PathOf(parent), wanted.utf8_string());
    if (made.empty()) {
        wxMessageBox(Text("无法创建文件夹。"), GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    // Passes on the path that MakeNewFolder returned rather than the typed name, so the tree looks
    // for the folder that was really made.
    folders->Reload(parent, made);
    return true;
}

void CAddFavoriteDlg::OnOK(wxCommandEvent& event) {
    // The event is not skipped, so wx's own handling of wxID_OK, which would close the dialog,
    // doesn't run after a failed write.
    if (Apply()) {
        EndModal(wxID_OK);
    }
}

void CAddFavoriteDlg::OnNewFolder(wxCommandEvent& event) {
    AddFolder();
}

void CAddFavoriteDlg::OnNameChanged(wxCommandEvent& event) {
    // Uses the same test as Apply, so a name that cleans to nothing can't be confirmed.
    ok->Enable(!favorites::SafeShortcutName(name->GetValue().utf8_string()).empty());
}
