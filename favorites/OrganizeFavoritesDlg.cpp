/*
 * Shows the favourites folder as a tree beside a column of buttons and turns button presses and
 * label edits into changes on disk. An operation takes its entry from the tree's selection,
 * changes the disk first, and then brings the tree and the enabled buttons into line; when the
 * change fails, the tree is left alone and the user is told. Renaming runs through the tree's own
 * label editor, whose end event hands the typed text to RenameSelected.
 */
#include "favorites/OrganizeFavoritesDlg.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "favorites/DisplayName.h"
#include "favorites/FavoriteFolderView.h"
#include "favorites/FavoriteItems.h"
#include "favorites/ShortcutWriter.h"
#include "favorites/Trash.h"

namespace {

wxString Text(const std::string& text) {
    return wxString::FromUTF8(text);
}

std::string BaseName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    return path.substr(path.rfind('/') + 1);
}

// The name in a message, as the tree shows it.
std::string ShownName(const std::string& path) {
    return favorites::DisplayName(BaseName(path));
}

}  // namespace

COrganizeFavoritesDlg::COrganizeFavoritesDlg(wxWindow* parent, std::string folder)
    : wxDialog(parent, wxID_ANY, Text("整理收藏夹"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* const top = new wxBoxSizer(wxHORIZONTAL);
    auto* const buttons = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> actions[] = {
        {IDC_CREATE_FOLDER, "创建文件夹(&C)"},
        {IDC_RENAME, "重命名(&R)"},
        {IDC_MOVE, "移至文件夹(&M)…"},
        {IDC_DELETE, "删除(&D)"},
    };
    for (const auto& [id, label] : actions) {
        buttons->Add(new wxButton(this, id, Text(label)), wxSizerFlags().Expand().Border(wxBOTTOM));
    }
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, Text("关闭")), wxSizerFlags().Expand());
    top->Add(buttons, wxSizerFlags().Expand().Border());
    tree = new CFavoriteFolderView(this, IDC_TREE, std::move(folder), true);
    top->Add(tree, wxSizerFlags(1).Expand().Border());
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();

    chooseFolder = [this](const std::string& root) { return ChooseFavoriteFolder(this, root); };
    complain = [this](const wxString& text) {
        wxMessageBox(text, GetTitle(), wxOK | wxICON_ERROR, this);
    };
    Bind(wxEVT_BUTTON, &COrganizeFavoritesDlg::OnCreateFolder, this, IDC_CREATE_FOLDER);
    Bind(wxEVT_BUTTON, &COrganizeFavoritesDlg::OnRename, this, IDC_RENAME);
    Bind(wxEVT_BUTTON, &COrganizeFavoritesDlg::OnMove, this, IDC_MOVE);
    Bind(wxEVT_BUTTON, &COrganizeFavoritesDlg::OnDelete, this, IDC_DELETE);
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &COrganizeFavoritesDlg::OnBeginEdit, this);
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &COrganizeFavoritesDlg::OnEndEdit, this);
    tree->Bind(wxEVT_TREE_SEL_CHANGED, &COrganizeFavoritesDlg::OnSelection, this);
    // No selection event has reached OnSelection yet, so the first state of the buttons is set by
    // hand.
    UpdateButtons();
    // The keys go to what the dialog is about: its tree.
    tree->SetFocus();
}

bool COrganizeFavoritesDlg::Select(const std::string& path) {
    const wxTreeItemId item = tree->FindPath(path);
    if (item.IsOk()) {
        tree->SelectItem(item);
    }
    UpdateButtons();
    return item.IsOk();
}

bool COrganizeFavoritesDlg::CreateFolder() {
    const wxTreeItemId parent = tree->FindPath(tree->SelectedFolder());
    const std::string made =
        parent.IsOk() ? favorites::MakeNewFolder(tree->PathOf(parent), "新建文件夹") : "";
    if (made.empty()) {
        Complain("无法创建文件夹。");
        return false;
    }
    // OnCreateFolder starts its edit on the selected item, so it depends on this call leaving the
    // new folder selected.
    tree->Reload(parent, made);
    UpdateButtons();
    return true;
}

bool COrganizeFavoritesDlg::RenameSelected(const std::string& newName) {
    const wxTreeItemId item = tree->GetSelection();
    // The root stands for the favourites folder itself, which must not be renamed, moved or
    // deleted from here; MoveSelected and DeleteSelected make the same test.
    if (!item.IsOk() || item == tree->GetRootItem()) {
        return false;
    }
    const std::string safe = favorites::SafeShortcutName(newName);
    if (safe.empty()) {
        return false;
    }
    const std::string from = tree->PathOf(item);
    const std::string parent = from.substr(0, from.rfind('/'));
    // The entry stays in its folder, and a shortcut gets back its extension, which is not part of
    // the new name: renaming /f/News.url to a:b gives /f/a_b.url, while a folder /f/News becomes
    // /f/a_b.
    const std::string to = parent + "/" + safe + (tree->IsFolder(item) ? "" : ".url");
    if (favorites::MoveFavorite(from, to) != favorites::MoveResult::Moved) {
        Complain("无法重命名为“" + safe + "”：已有同名的项，或没有权限。");
        return false;
    }
    tree->Reload(tree->GetItemParent(item), to);
    UpdateButtons();
    return true;
}

bool COrganizeFavoritesDlg::MoveSelected(const std::string& toFolder) {
    const wxTreeItemId item = tree->GetSelection();
    if (!item.IsOk() || item == tree->GetRootItem()) {
        return false;
    }
    const std::string from = tree->PathOf(item);
    const std::string to = toFolder + "/" + BaseName(from);
    if (from == to) {
        return false;
    }
    if (favorites::MoveFavorite(from, to) != favorites::MoveResult::Moved) {
        Complain("无法移动“" + ShownName(from) + "”：目标文件夹中已有同名的项，或不能移入其自身。");
        return false;
    }
    // Source and target can lie in different branches, so the whole tree is read again. The entry
    // is then found by its new path, because the item held from before the reload may no longer
    // exist.
    const wxTreeItemId root = tree->GetRootItem();
    tree->Reload(root);
    Select(to);
    return true;
}

bool COrganizeFavoritesDlg::DeleteSelected() {
    const wxTreeItemId item = tree->GetSelection();
    if (!item.IsOk() || item == tree->GetRootItem()) {
        return false;
    }
    if (!favorites::MoveToTrash(tree->PathOf(item))) {
        Complain("无法将“" + ShownName(tree->PathOf(item)) + "”移到回收站。");
        return false;
    }
    // The parent has to be fetched first, since item is no longer valid after Delete.
    const wxTreeItemId parent = tree->GetItemParent(item);
    tree->Delete(item);
    tree->SelectItem(parent);
    UpdateButtons();
    return true;
}

void COrganizeFavoritesDlg::OnCreateFolder(wxCommandEvent& event) {
    if (CreateFolder()) {
        tree->EditLabel(tree->GetSelection());
    }
}

void COrganizeFavoritesDlg::OnRename(wxCommandEvent& event) {
    if (const wxTreeItemId item = tree->GetSelection(); item.IsOk()) {
        tree->EditLabel(item);
    }
}

void COrganizeFavoritesDlg::OnMove(wxCommandEvent& event) {
    if (const std::optional<std::string> target = chooseFolder(tree->Root())) {
        MoveSelected(*target);
    }
}

void COrganizeFavoritesDlg::OnDelete(wxCommandEvent& event) {
    DeleteSelected();
    // The clicked button has the focus and may just have been disabled, which happens when the
    // deletion leaves the root selected.
    tree->SetFocus();
}

void COrganizeFavoritesDlg::OnBeginEdit(wxTreeEvent& event) {
    // OnRename does not test for the root itself; an edit of it is stopped here, however it was
    // started.
    if (event.GetItem() == tree->GetRootItem()) {
        event.Veto();
    }
}

// The tree keeps the typed text only when the rename worked; on success the level is read
// again, so the tree shows the name the disk has.
void COrganizeFavoritesDlg::OnEndEdit(wxTreeEvent& event) {
    event.Veto();
    if (event.IsEditCancelled()) {
        return;
    }
    // RenameSelected works on the selection, which may have moved on if the edit ended by a click
    // on another item.
    tree->SelectItem(event.GetItem());
    const std::string wanted = event.GetLabel().utf8_string();
    // The rename waits until the tree has finished with this event, because it reloads items and
    // may open a message box. The text is captured by value, as the event is gone by then.
    CallAfter([this, wanted] { RenameSelected(wanted); });
}

void COrganizeFavoritesDlg::OnSelection(wxTreeEvent& event) {
    UpdateButtons();
}

void COrganizeFavoritesDlg::UpdateButtons() {
    const wxTreeItemId item = tree->GetSelection();
    const bool entry = item.IsOk() && item != tree->GetRootItem();
    // The create button is left out: it needs no selected entry, only a folder to create in.
    for (const int id : {IDC_RENAME, IDC_MOVE, IDC_DELETE}) {
        FindWindow(id)->Enable(entry);
    }
}

void COrganizeFavoritesDlg::Complain(const std::string& text) {
    complain(Text(text));
}

std::optional<std::string> ChooseFavoriteFolder(wxWindow* parent, const std::string& root) {
    wxDialog dialog(parent, wxID_ANY, Text("移至文件夹"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* const top = new wxBoxSizer(wxVERTICAL);
    auto* const folders = new CFavoriteFolderView(&dialog, wxID_ANY, root, false);
    top->Add(folders, wxSizerFlags(1).Expand().Border());
    top->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    dialog.SetSizerAndFit(top);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // The view dies with the dialog at the end of this function, so the path is returned as a
    // string of its own.
    return folders->SelectedFolder();
}
