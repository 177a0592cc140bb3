/*
 * Runs each favourites dialog modally on the folder that ReadFavoritesFolder names, once
 * EnsureFavoritesFolder has accepted it. If either step fails, no dialog opens.
 */
#include "favorites/FavoriteDialogs.h"

#include <optional>

#include "favorites/AddFavoriteDlg.h"
#include "favorites/FavoritesFolder.h"
#include "favorites/ImportExportDlg.h"
#include "favorites/OrganizeFavoritesDlg.h"

namespace favorites {

bool ShowAddFavoriteDialog(wxWindow* parent, const std::string& title, const std::string& url) {
    const std::optional<std::string> folder = ReadFavoritesFolder();
    // The optional is tested first, since dereferencing an empty one is undefined.
    if (!folder || !EnsureFavoritesFolder(*folder)) {
        return false;
    }
    CAddFavoriteDlg dialog(parent, *folder, title, url);
    // A cancelled dialog returns false, just like a missing folder, so callers cannot tell the two
    // apart.
    return dialog.ShowModal() == wxID_OK;
}

void ShowOrganizeFavoritesDialog(wxWindow* parent) {
    const std::optional<std::string> folder = ReadFavoritesFolder();
    if (!folder || !EnsureFavoritesFolder(*folder)) {
        return;
    }
    COrganizeFavoritesDlg dialog(parent, *folder);
    dialog.ShowModal();
}

void ShowImportExportDialog(wxWindow* parent) {
    const std::optional<std::string> folder = ReadFavoritesFolder();
    if (!folder || !EnsureFavoritesFolder(*folder)) {
        return;
    }
    CImportExportDlg dialog(parent, *folder);
    dialog.ShowModal();
}

}  // namespace favorites
