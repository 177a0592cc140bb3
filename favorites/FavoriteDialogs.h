#pragma once

#include <string>

class wxWindow;

namespace favorites {

// "添加到收藏夹" for a page, on the favourites folder (made when missing); true when a shortcut
// was written.
bool ShowAddFavoriteDialog(wxWindow* parent, const std::string& title, const std::string& url);

// "整理收藏夹" on the favourites folder (made when missing).
void ShowOrganizeFavoritesDialog(wxWindow* parent);

// "导入和导出收藏夹" on the favourites folder (made when missing).
void ShowImportExportDialog(wxWindow* parent);

}  // namespace favorites
