#include "favorites/FavoriteMenuUi.h"

#include <algorithm>
#include <unordered_map>

#include "res/Menus.h"
#include "res/ResourceIds.h"

namespace favorites {
namespace {

constexpr std::size_t kFavorityPopup = 1;

// Makes the entries of a sub-menu only when the user gets to it: when its item is highlighted,
// which comes before the sub-menu shows, so it shows complete and sized. Only the levels the
// user visits are ever made. Owned by the top menu; the sub-menus it watches go before it.
class LazyFiller : public wxClientData {
  public:
    explicit LazyFiller(FavoriteMenu model) : model_(std::move(model)) {}

    void FillTop(wxMenu& top) {
        top.Bind(wxEVT_MENU_HIGHLIGHT, &LazyFiller::OnHighlight, this);
        top.Bind(wxEVT_MENU_OPEN, &LazyFiller::OnOpen, this);
        Fill(top, model_.entries);
    }

  private:
    void Fill(wxMenu& menu, const std::vector<FavoriteMenuEntry>& entries) {
        for (const FavoriteMenuEntry& entry : entries) {
            if (entry.isFolder) {
                auto sub = std::make_unique<wxMenu>();
                pending_.emplace(sub.get(), &entry.children);
                menu.AppendSubMenu(sub.release(), FavoriteMenuLabel(entry.label));
                continue;
            }
            const int command = FavoriteCommandId(entry.index);
            wxMenuItem* const item =
                menu.Append(command != 0 ? command : wxID_ANY, FavoriteMenuLabel(entry.label));
            item->Enable(command != 0);
        }
    }

    void FillPending(wxMenu* menu) {
        if (const auto found = pending_.find(menu); found != pending_.end()) {
            const std::vector<FavoriteMenuEntry>* const entries = found->second;
            pending_.erase(found);
            Fill(*menu, *entries);
        }
    }

    // Events of every sub-menu reach the top menu too.
    void OnHighlight(wxMenuEvent& event) {
        if (const wxMenu* const menu = event.GetMenu()) {
            if (const wxMenuItem* const item = menu->FindChildItem(event.GetMenuId())) {
                FillPending(item->GetSubMenu());
            }
        }
        event.Skip();
    }

    // A sub-menu reached without a highlight still gets its entries.
    void OnOpen(wxMenuEvent& event) {
        FillPending(event.GetMenu());
        event.Skip();
    }

    const FavoriteMenu model_;
    std::unordered_map<wxMenu*, const std::vector<FavoriteMenuEntry>*> pending_;
};

}  // namespace

wxString FavoriteMenuLabel(std::string_view name) {
    std::string text(name);
    std::ranges::replace(text, '\t', ' ');
    if (text.empty()) {
        text.assign(1, ' ');  // the toolkit takes an empty text for a stock item's
    }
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
    auto filler = std::make_unique<LazyFiller>(menu);
    filler->FillTop(*popup);
    popup->SetClientObject(filler.release());
    return popup;
}

}  // namespace favorites
