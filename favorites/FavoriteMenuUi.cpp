#include "favorites/FavoriteMenuUi.h"

#include <algorithm>

#include "res/Menus.h"
#include "res/ResourceIds.h"

namespace favorites {
namespace {

constexpr std::size_t kFavorityPopup = 1;

void AppendEntries(wxMenu& menu, const std::vector<FavoriteMenuEntry>& entries) {
    for (const FavoriteMenuEntry& entry : entries) {
        if (entry.isFolder) {
            auto sub = std::make_unique<wxMenu>();
            AppendEntries(*sub, entry.children);
            menu.AppendSubMenu(sub.release(), FavoriteMenuLabel(entry.label));
            continue;
        }
        const int command = FavoriteCommandId(entry.index);
        wxMenuItem* const item =
            menu.Append(command != 0 ? command : wxID_ANY, FavoriteMenuLabel(entry.label));
        item->Enable(command != 0);
    }
}

}  // namespace

wxString FavoriteMenuLabel(std::string_view name) {
    std::string text(name);
    std::ranges::replace(text, '\t', ' ');
    return wxString::FromUTF8(text.data(), text.size());
}

std::unique_ptr<wxMenu> MakeFavoriteMenu(const FavoriteMenu& menu) {
    std::vector<res::MenuPopup> popups = res::BuildMenu(res::IDR_DROPDOWN_MENUS);
    if (popups.size() <= kFavorityPopup) {
        return std::make_unique<wxMenu>();
    }
    std::unique_ptr<wxMenu> popup = std::move(popups[kFavorityPopup].second);
    while (popup->GetMenuItemCount() > 0) {
        popup->Destroy(popup->FindItemByPosition(0));
    }
    AppendEntries(*popup, menu.entries);
    return popup;
}

}  // namespace favorites
