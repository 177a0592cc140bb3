#include "favorites/FavoriteMenuUi.h"

#include <unordered_map>

#include "favorites/DisplayName.h"
#include "platform/DiagLog.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"

namespace favorites {
namespace {

constexpr std::size_t kFavorityPopup = 1;

// One level of the menu as the model has it, with the way to its folder.
struct Level {
    const std::vector<FavoriteMenuEntry>* entries;
    std::size_t leftOut;
    std::vector<std::string> names;
};

// Makes the entries of a sub-menu only when the user gets to it: when its item is highlighted,
// which comes before the sub-menu shows, so it shows complete and sized. Only the levels the
// user visits are ever made. Owned by the top menu; the sub-menus it watches go before it.
class LazyFiller : public wxClientData {
  public:
    LazyFiller(FavoriteMenu model, ShowFavoritesFolder showFolder)
        : model_(std::move(model)), showFolder_(std::move(showFolder)) {}

    // The top menu owns its filler from now on, in place of an earlier one: its events go to
    // whichever filler it holds, so that a menu filled again is not watched twice.
    static void FillTop(wxMenu& top, std::unique_ptr<LazyFiller> filler) {
        if (dynamic_cast<LazyFiller*>(top.GetClientObject()) == nullptr) {
            top.Bind(wxEVT_MENU_HIGHLIGHT, [&top](wxMenuEvent& event) {
                static_cast<LazyFiller*>(top.GetClientObject())->OnHighlight(event);
            });
            top.Bind(wxEVT_MENU_OPEN, [&top](wxMenuEvent& event) {
                static_cast<LazyFiller*>(top.GetClientObject())->OnOpen(event);
            });
            top.Bind(wxEVT_MENU, [&top](wxCommandEvent& event) {
                static_cast<LazyFiller*>(top.GetClientObject())->OnCommand(event);
            });
        }
        LazyFiller& current = *filler;
        top.SetClientObject(filler.release());
        current.Fill(top, Level{&current.model_.entries, current.model_.leftOut, {}});
    }

  private:
    void Fill(wxMenu& menu, const Level& level) {
        for (const FavoriteMenuEntry& entry : *level.entries) {
            if (entry.isFolder) {
                auto sub = std::make_unique<wxMenu>();
                std::vector<std::string> names = level.names;
                names.push_back(entry.name);
                pending_.emplace(sub.get(),
                                 Level{&entry.children, entry.leftOut, std::move(names)});
                menu.AppendSubMenu(sub.release(), FavoriteMenuLabel(entry.label));
                continue;
            }
            const int command = FavoriteCommandId(entry.index);
            wxMenuItem* const item =
                menu.Append(command != 0 ? command : wxID_ANY, FavoriteMenuLabel(entry.label));
            item->Enable(command != 0);
        }
        if (level.leftOut > 0) {
            AppendMore(menu, level.names);
        }
    }

    // The rest of the folder is in the pane.
    void AppendMore(wxMenu& menu, const std::vector<std::string>& names) {
        if (menu.GetMenuItemCount() > 0) {
            menu.AppendSeparator();
        }
        wxMenuItem* const more =
            menu.Append(wxID_ANY, wxString::FromUTF8(kMoreFavorites.data(), kMoreFavorites.size()));
        more->Enable(static_cast<bool>(showFolder_));
        more_.emplace(more->GetId(), names);
    }

    // Commands of every level reach the top menu: "更多收藏…" is answered here.
    void OnCommand(wxCommandEvent& event) {
        const auto found = more_.find(event.GetId());
        if (found == more_.end() || !showFolder_) {
            event.Skip();
            return;
        }
        showFolder_(found->second);
    }

    void FillPending(wxMenu* menu) {
        if (const auto found = pending_.find(menu); found != pending_.end()) {
            const Level level = std::move(found->second);
            pending_.erase(found);
            Fill(*menu, level);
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
        if (event.GetMenu() != nullptr && platform::DiagLog::Enabled()) {
            LogShown(*event.GetMenu());
        }
        event.Skip();
    }

    // What the level shows, entry by entry; a separator shows as an empty line.
    static void LogShown(const wxMenu& menu) {
        std::string labels;
        for (const wxMenuItem* const item : menu.GetMenuItems()) {
            labels += (labels.empty() ? "" : "\n") + item->GetItemLabelText().utf8_string();
        }
        platform::DiagLog::Write("favorites-menu", {{"labels", labels}},
                                 {{"rows", static_cast<long long>(menu.GetMenuItemCount())}});
    }

    const FavoriteMenu model_;
    const ShowFavoritesFolder showFolder_;
    std::unordered_map<wxMenu*, Level> pending_;
    std::unordered_map<int, std::vector<std::string>> more_;
};

}  // namespace

wxString FavoriteMenuLabel(std::string_view name) {
    const std::string shortened = ShortenInMiddle(name, kMenuLabelLimit);
    std::string text;
    text.reserve(shortened.size());
    for (const char c : shortened) {
        if (c == '&') {
            text += "&&";  // else it would mark the next character as the mnemonic
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            text += ' ';  // a tab would start the item's key name, a line break a second line
        } else {
            text += c;
        }
    }
    if (text.empty()) {
        text.assign(1, ' ');  // the toolkit takes an empty text for a stock item's
    }
    return wxString::FromUTF8(text.data(), text.size());
}

std::unique_ptr<wxMenu> MakeFavoriteMenu(const FavoriteMenu& menu, ShowFavoritesFolder showFolder) {
    std::vector<res::MenuPopup> popups = res::BuildMenu(res::IDR_DROPDOWN_MENUS);
    if (popups.size() <= kFavorityPopup) {
        return std::make_unique<wxMenu>();
    }
    std::unique_ptr<wxMenu> popup = std::move(popups[kFavorityPopup].second);
    AppendFavorites(*popup, 0, menu, std::move(showFolder));
    return popup;
}

void AppendFavorites(wxMenu& menu, std::size_t ownItems, const FavoriteMenu& model,
                     ShowFavoritesFolder showFolder) {
    while (menu.GetMenuItemCount() > ownItems) {
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
    }
    if (ownItems > 0 && (!model.entries.empty() || model.leftOut > 0)) {
        menu.AppendSeparator();
    }
    LazyFiller::FillTop(menu, std::make_unique<LazyFiller>(model, std::move(showFolder)));
}

}  // namespace favorites
