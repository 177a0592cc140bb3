// The favourites: the drop-down of the favourites button and the menu bar's 收藏 menu, the pane
// behind the button's body, and adding and organising shortcuts. The folder is read afresh
// every time, so changes made by any tool show at once.
#include "favorites/FavoriteDialogs.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/FavoriteMenuUi.h"
#include "favorites/FavoritePane.h"
#include "favorites/FavoritesFolder.h"
#include "frame/MainFrame.h"
#include "kit/CCJMenuBar.h"
#include "kit/CCJToolBar.h"
#include "pages/IEView.h"
#include "res/ResourceIds.h"

namespace {

// Opens a favourite from the pane in the frame's active page, as the menu does.
CFavoritePane::OpenUrl OpenInActivePage(CMainFrame* frame) {
    return [frame](const std::string& url) {
        if (CIEView* const page = frame->GetActivePage()) {
            page->NavigateTo(url);
        }
    };
}

}  // namespace

void CMainFrame::BindFavoriteCommands() {
    Bind(wxEVT_MENU, &CMainFrame::OnFavorites, this, res::ID_FAVORITES);
    Bind(wxEVT_MENU, &CMainFrame::OnFavoriteItem, this, res::ID_FAVORITE_FIRST,
         res::ID_FAVORITE_LAST);
    Bind(wxEVT_MENU, &CMainFrame::OnFavoriteItem, this, res::ID_FAVORITE_MORE_FIRST,
         res::ID_FAVORITE_MORE_LAST);
    Bind(wxEVT_MENU, &CMainFrame::OnAddFavorite, this, res::ID_ADD_FAVORITE);
    Bind(wxEVT_MENU, &CMainFrame::OnOrganizeFavorites, this, res::ID_ORGANIZE_FAVORITES);
    Bind(wxEVT_MENU, &CMainFrame::OnImportExportFavorites, this, res::ID_IMPORT_EXPORT_FAVORITES);
    ListFavoritesInMenuBar();
}

void CMainFrame::ShowFavoritesDropDown() {
    wxPoint below;
    if (!DropDownPoint(res::ID_FAVORITES, below)) {
        return;
    }
    const std::unique_ptr<wxMenu> menu = favorites::MakeFavoriteMenu({});
    if (ListFavorites(*menu, 0)) {
        PopupMenu(menu.get(), below);
    }
}

// The menu bar's 收藏 menu lists the favourites after its own items, read as it opens.
void CMainFrame::ListFavoritesInMenuBar() {
    for (size_t index = 0; index < menuBar->GetPopupCount(); ++index) {
        wxMenu* const popup = menuBar->GetPopup(index);
        if (popup->FindChildItem(res::ID_ADD_FAVORITE) == nullptr) {
            continue;
        }
        menuBar->SetPopupOpening(
            [this, index, own = popup->GetMenuItemCount()](size_t opening, wxMenu& menu) {
                if (opening == index) {
                    ListFavorites(menu, own);
                }
            });
        return;
    }
}

bool CMainFrame::ListFavorites(wxMenu& menu, std::size_t ownItems) {
    favoriteUrls.clear();
    const std::optional<std::string> folder = favorites::ReadFavoritesFolder();
    favorites::FavoriteMenu model =
        folder ? favorites::BuildFavoriteMenuModel(*folder) : favorites::FavoriteMenu{};
    // "更多收藏…" shows its folder in the pane once the menu has gone, as a chosen entry's
    // command comes.
    favorites::AppendFavorites(
        menu, ownItems, model,
        [this, root = folder.value_or("")](const std::vector<std::string>& names) {
            CallAfter([this, root, names] {
                if (CFavoritePane* const pane =
                        CFavoritePane::ShowPane(this, OpenInActivePage(this))) {
                    pane->ShowFolder(root, names);
                }
            });
        });
    // A chosen entry arrives as a command after the menu has gone: it uses only this table.
    favoriteUrls = std::move(model.favoriteUrls);
    return folder.has_value();
}

void CMainFrame::OnFavoriteItem(wxCommandEvent& event) {
    const std::optional<std::string> url =
        favorites::FavoriteUrlForCommand(favoriteUrls, event.GetId());
    if (CIEView* const page = GetActivePage(); page != nullptr && url) {
        page->NavigateTo(*url);
    }
}

void CMainFrame::OnFavorites(wxCommandEvent&) {
    CFavoritePane::ShowPane(this, OpenInActivePage(this));
}

void CMainFrame::OnAddFavorite(wxCommandEvent&) {
    if (CIEView* const page = GetActivePage()) {
        favorites::ShowAddFavoriteDialog(this, page->GetTitle(),
                                         page->GetControl()->GetLocationURL());
    }
}

void CMainFrame::OnOrganizeFavorites(wxCommandEvent&) {
    favorites::ShowOrganizeFavoritesDialog(this);
}

void CMainFrame::OnImportExportFavorites(wxCommandEvent&) {
    favorites::ShowImportExportDialog(this);
}
