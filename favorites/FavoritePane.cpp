/*
 * Shows the favourites folder as a tree in a floating dialog and opens the address of a shortcut
 * when it is selected. ShowPane makes the pane on demand and Present shows it, applying the
 * rectangle from the profile the first time. Selections in the tree arrive at OnSelChanged, which
 * unfolds a folder or reads a shortcut and hands its address to openUrl. OnClose writes the
 * rectangle back and, when it may, hides the pane instead of destroying it.
 */
#include "favorites/FavoritePane.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <filesystem>
#include <system_error>

#include "favorites/FavoritesFolder.h"
#include "favorites/FolderIdentity.h"
#include "favorites/FolderTreeCtrl.h"
#include "favorites/ShortcutFile.h"
#include "favorites/TreeHotTrack.h"
#include "platform/DiagLog.h"
#include "platform/DrawnAccessible.h"
#include "platform/ProfileStore.h"
#include "res/DialogLayout.h"

namespace {

// With no buttons to unfold a folder by, OnSelChanged unfolds it as soon as it is selected.
constexpr long kTreeStyle = wxTR_NO_LINES | wxTR_NO_BUTTONS;

std::string WorkingDirectory() {
    std::error_code error;
    // With the error code passed, a failure gives an empty path instead of an exception.
    return std::filesystem::current_path(error).string();
}

}  // namespace

CFavoritePane* CFavoritePane::ShowPane(wxWindow* owner, OpenUrl openUrl) {
    // Goes with its owner; a new owner gets a new pane.
    static wxWeakRef<CFavoritePane> pane;
    if (!pane) {
        const std::optional<std::string> folder = favorites::ReadFavoritesFolder();
        // The reference stays empty here, so the next call looks for the folder again.
        if (!folder) {
            return nullptr;
        }
        // The opener is left empty and set just below, so a selection made while the constructor
        // runs opens nothing.
        pane = new CFavoritePane(owner, *folder, platform::Profile(), {});
    }
    pane->SetOpenUrl(std::move(openUrl));
    pane->Present();
    return pane;
}

CFavoritePane::CFavoritePane(wxWindow* owner, const std::string& favoritesFolder,
                             platform::ProfileStore& profile, OpenUrl openUrl)
    : wxDialog(owner, wxID_ANY, res::TemplateText(res::kFavoritePaneDialog.title),
               wxDefaultPosition, wxDefaultSize,
               res::TemplateWindowStyle(res::kFavoritePaneDialog.style)),
      favoritesFolder(favoritesFolder),
      profile(profile),
      openUrl(std::move(openUrl)),
      placement(this) {
    // Must come first: the tree made here is used without a null test in the rest of the
    // constructor.
    BuildFromTemplate();
    Bind(wxEVT_SIZE, &CFavoritePane::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CFavoritePane::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CFavoritePane::OnCharHook, this);
    // Bound before SelectPath below, so that the starting selection is recorded in selectedPath
    // like one made by the user.
    tree->Bind(wxEVT_TREE_SEL_CHANGED, &CFavoritePane::OnSelChanged, this);
    // The caption stays empty; a screen reader still names the window.
    platform::SetAccessibleName(*this, wxString::FromUTF8("收藏夹"));
    tree->ShowFolder(favoritesFolder, true);
    // Rooted at a folder this selects nothing; showing the drive, it unfolds the way down to
    // where the program was started.
    tree->SelectPath(WorkingDirectory());
}

CFavoritePane::~CFavoritePane() = default;

void CFavoritePane::BuildFromTemplate() {
    const res::DialogTemplate& layout = res::kFavoritePaneDialog;
    // Dialog units are measured in the dialog's font, so the font has to be set before the
    // conversions below.
    res::ApplyTemplateFont(*this, layout);
    for (const res::DialogItem& item : layout.items) {
        if (item.kind == res::DialogControl::Tree) {
            tree = new CFolderTreeCtrl(
                this, item.id, ConvertDialogToPixels(wxPoint(item.x, item.y)),
                ConvertDialogToPixels(wxSize(item.width, item.height)), kTreeStyle);
            if ((item.style & res::kControlTrackSelect) != 0) {
                hotTrack = std::make_unique<TreeHotTrack>(*tree);
            }
        }
    }
    SetClientSize(ConvertDialogToPixels(wxSize(layout.width, layout.height)));
}

void CFavoritePane::Present() {
    // The stored rectangle is applied once. Later calls only show the hidden window, which keeps
    // the place and size it had when it was hidden.
    if (!placed) {
        placed = true;
        platform::WindowPlacement stored;
        stored.showCmd = platform::SW_SHOWNORMAL;
        stored.normalPosition = StoredRect();
        placement.SetWindowPlacement(stored);
    } else {
        Show();
    }
    Raise();
}

bool CFavoritePane::ShowFolder(const std::string& root, const std::vector<std::string>& names) {
    // Folders are compared by identity, not by text, so a trailing slash or a symbolic link in
    // root makes no difference. On a mismatch the tree is left untouched.
    if (favorites::IdentifyFolder(root) != favorites::IdentifyFolder(favoritesFolder) ||
        !tree->SelectFolder(names)) {
        return false;
    }
    tree->SetFocus();
    const wxTreeItemId folder = tree->GetSelection();
    // SelectFolder has just made the folder the selection. The count is not recursive, so it
    // covers the direct children.
    platform::DiagLog::Write(
        "pane-folder", {{"path", tree->ItemPath(folder)}},
        {{"items", static_cast<long long>(tree->GetChildrenCount(folder, false))}});
    return true;
}

platform::Rect CFavoritePane::StoredRect() const {
    // Each edge is read on its own and falls back to the matching edge of kDefaultRect.
    const auto read = [this](const char* value, int fallback) {
        return profile.GetProfileInt(kSection, value, fallback);
    };
    return {read("NormalLeft", kDefaultRect.left), read("NormalTop", kDefaultRect.top),
            read("NormalRight", kDefaultRect.right), read("NormalBottom", kDefaultRect.bottom)};
}

// Uses the same four value names as StoredRect; change them in both places together.
void CFavoritePane::StoreRect(const platform::Rect& rect) {
    profile.WriteProfileInt(kSection, "NormalLeft", rect.left);
    profile.WriteProfileInt(kSection, "NormalTop", rect.top);
    profile.WriteProfileInt(kSection, "NormalRight", rect.right);
    profile.WriteProfileInt(kSection, "NormalBottom", rect.bottom);
    // Kept at once, as a later crash of the main window would lose it otherwise.
    profile.Flush();
}

void CFavoritePane::OnSize(wxSizeEvent& event) {
    // Not passed on: the toolkit would stretch the only child over the whole client area.
    if (tree != nullptr) {
        const wxSize client = GetClientSize();
        // Leaves a margin of one pixel on each side: a client area of 250 × 300 gives a tree of
        // 248 × 298 at 1, 1.
        tree->SetSize(1, 1, client.x - 2, client.y - 2);
        tree->Refresh();
    }
}

void CFavoritePane::OnClose(wxCloseEvent& event) {
    // While the pane is minimised nothing is written, and the rectangle already in the profile
    // stays.
    if (!placement.IsIconic()) {
        StoreRect(placement.GetWindowPlacement().normalPosition);
    }
    // A close that cannot be refused destroys the window. That empties the weak reference in
    // ShowPane, so the next call there builds a new pane.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}

void CFavoritePane::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // The event is not skipped, so neither the tree nor the dialog's default handling gets
            // these keys.
            Hide();
            return;
        default:
            event.Skip();
    }
}

void CFavoritePane::OnSelChanged(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    // The invisible root stands for no selection.
    if (!item.IsOk() || item == tree->GetRootItem() || tree->IsPlaceholder(item)) {
        return;
    }
    selectedPath = tree->ItemPath(item);
    if (tree->ItemData(item) != CFolderTreeCtrl::kShortcutData) {
        // Expanding makes the tree read the folder from disk again, unless it is unfolded already.
        tree->Expand(item);
        return;
    }
    const favorites::TextReading reading = favorites::ReadShortcutText(selectedPath);
    switch (reading.status) {
        case favorites::ReadStatus::Unreadable:
            wxMessageBox(wxString::FromUTF8(kCannotRead.data(), kCannotRead.size()),
                         wxTheApp->GetAppDisplayName(), wxOK | wxICON_WARNING, this);
            return;
        // A shortcut that can be read but holds no address is passed over without a message.
        case favorites::ReadStatus::NoUrl:
            return;
        case favorites::ReadStatus::Ok:
            // The line break after the address stays: the page's control trims typed text.
            if (openUrl) {
                openUrl(reading.url);
            }
            return;
    }
}
