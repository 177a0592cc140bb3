/*
 * Edits a web view's context menu before it shows, and tells from a navigation action whether a
 * link click asks for a background page. Opening the menu runs Edit, which strips entries, adds
 * its own and logs the rows. Choosing an added entry activates a GSimpleAction, whose handler
 * calls the matching callback in Actions. The steps in Edit depend on their order, since one finds
 * its place by an entry that a later one removes.
 */
#include "browser/webkit/ContextMenu.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DiagLog.h"
#include "platform/UrlText.h"

namespace browser {
namespace {

constexpr const char* kOpenInBackgroundLabel = "在新标签页中打开链接";
constexpr const char* kShowSourceLabel = "查看源文件";

constexpr guint kMiddleButton = 2;

// Entries that would give a link, image, frame or medium a window of the engine's own, outside
// the tabs.
constexpr std::array kOwnWindowActions{
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
};

bool IsUnwanted(WebKitContextMenuAction action, bool inspectorOn) {
    return std::ranges::find(kOwnWindowActions, action) != kOwnWindowActions.end() ||
           (action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT && !inspectorOn);
}

// Where the new link entry goes: in place of the engine's own new-window entry, else after its
// plain open entry, else first.
guint LinkEntryPosition(WebKitContextMenu* menu) {
    guint position = 0;
    guint afterOpen = 0;
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr;
         item = item->next, ++position) {
        const WebKitContextMenuAction action =
            webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data));
        if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
            // The new entry takes this index and pushes the engine's own one down, where Edit
            // removes it afterwards. With the plain open entry at 0 and the new-window entry at 1,
            // the result is 1.
            return position;
        }
        if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK) {
            afterOpen = position + 1;
        }
    }
    return afterOpen;
}

// Removes the entries for which unwanted(entry, whether an entry that stays, not a separator,
// comes right before it) holds.
template <typename Unwanted>
void RemoveWhere(WebKitContextMenu* menu, Unwanted unwanted) {
    // Collected first and removed after the walk, since a removal would change the list that item
    // is stepping through.
    std::vector<WebKitContextMenuItem*> removed;
    // Starts false so that a leading separator does not count as following an entry. Removed
    // entries leave it as it was, so the next one is judged by what will really precede it:
    // separator, A, separator, separator, B becomes A, separator, B in the separator pass.
    bool afterEntry = false;
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        auto* const entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (unwanted(entry, afterEntry)) {
            removed.push_back(entry);
        } else {
            afterEntry = !webkit_context_menu_item_is_separator(entry);
        }
    }
    for (WebKitContextMenuItem* const entry : removed) {
        webkit_context_menu_remove(menu, entry);
    }
}

// A link that leads to a document: a script link means nothing in a page of its own.
bool OpensAsPage(std::string_view url) {
    // Schemes ignore case, so the lowering makes "JavaScript:" match as well.
    return !url.empty() && platform::AsciiLower(platform::SchemeOf(url)) != "javascript";
}

// The text a row shows; the engine offers it only through the older action type.
std::string LabelOf(WebKitContextMenuItem* entry) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* const action = webkit_context_menu_item_get_action(entry);
    const char* const label = action != nullptr ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return label != nullptr ? label : "";
}

}  // namespace

bool OpensInBackground(WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        !webkit_navigation_action_is_user_gesture(action)) {
        return false;
    }
    // The modifiers are a bit mask, so Ctrl counts also when it is held together with other keys.
    return webkit_navigation_action_get_mouse_button(action) == kMiddleButton ||
           (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK) != 0;
}

ContextMenu::ContextMenu(WebKitWebView* view, Actions actions)
    : view(view),
      actions(std::move(actions)),
      openLink(g_simple_action_new("open-link-in-background", G_VARIANT_TYPE_STRING)),
      showSource(g_simple_action_new("show-source", nullptr)) {
    g_signal_connect(openLink.get(), "activate", G_CALLBACK(&ContextMenu::OnOpenLink), this);
    g_signal_connect(showSource.get(), "activate", G_CALLBACK(&ContextMenu::OnShowSource), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(&ContextMenu::OnContextMenu), this);
}

ContextMenu::~ContextMenu() {
    // The view and the actions may still be referenced elsewhere after this object goes. A handler
    // left connected would then be called with a dangling self.
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(openLink.get(), this);
    g_signal_handlers_disconnect_by_data(showSource.get(), this);
}

gboolean ContextMenu::OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult* hit, ContextMenu* self) {
    self->Edit(view, menu, hit);
    // FALSE lets WebKit show the menu as edited; TRUE would keep it from showing.
    return FALSE;
}

void ContextMenu::Edit(WebKitWebView* view, WebKitContextMenu* menu,
                       WebKitHitTestResult* hit) const {
    // Entries the engine adds without a public action: nothing says what they do, and they
    // come without a translation. Ours are added after this.
    RemoveWhere(menu, [](WebKitContextMenuItem* entry, bool) {
        // Separators are left for the last removal pass, which judges them by their neighbours.
        return !webkit_context_menu_item_is_separator(entry) &&
               webkit_context_menu_item_get_stock_action(entry) ==
                   WEBKIT_CONTEXT_MENU_ACTION_CUSTOM;
    });
    const char* const link = webkit_hit_test_result_context_is_link(hit)
                                 ? webkit_hit_test_result_get_link_uri(hit)
                                 : nullptr;
    if (link != nullptr && OpensAsPage(link)) {
        // Must come before the own-window entries are removed, as LinkEntryPosition looks for one
        // of them. The address travels as the item's target and reaches OnOpenLink as its
        // parameter, so it has to be of the string type the action was created with.
        webkit_context_menu_insert(
            menu,
            webkit_context_menu_item_new_from_gaction(
                G_ACTION(openLink.get()), kOpenInBackgroundLabel, g_variant_new_string(link)),
            static_cast<gint>(LinkEntryPosition(menu)));
    }

    // Read at each opening, so a change of the setting shows in the next menu.
    const bool inspectorOn =
        webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
    RemoveWhere(menu, [inspectorOn](WebKitContextMenuItem* entry, bool) {
        return IsUnwanted(webkit_context_menu_item_get_stock_action(entry), inspectorOn);
    });
    // Separators go with what they separated: none first or after another.
    RemoveWhere(menu, [](WebKitContextMenuItem* entry, bool afterEntry) {
        return webkit_context_menu_item_is_separator(entry) && !afterEntry;
    });

    // The pass above can leave a separator at the end, which then serves for the new entry, and a
    // second one would double it. An empty menu gets none, as nothing stands above.
    GList* const last = g_list_last(webkit_context_menu_get_items(menu));
    if (last != nullptr &&
        !webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(last->data))) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         G_ACTION(showSource.get()), kShowSourceLabel, nullptr));
    LogRows(menu);
}

void ContextMenu::LogRows(WebKitContextMenu* menu) const {
    // Rows as the keyboard moves through them: separators are skipped.
    long long row = 0;
    // Stays -1 when the menu has no such entry. For an open entry, our link entry, a separator and
    // the source entry, the log gets rows 3, link_row 1 and source_row 2.
    long long linkRow = -1;
    long long sourceRow = -1;
    std::string labels;
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        auto* const entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (webkit_context_menu_item_is_separator(entry)) {
            continue;
        }
        labels += (labels.empty() ? "" : "\n") + LabelOf(entry);
        GAction* const action = webkit_context_menu_item_get_gaction(entry);
        if (action == G_ACTION(openLink.get())) {
            linkRow = row;
        } else if (action == G_ACTION(showSource.get())) {
            sourceRow = row;
        }
        ++row;
    }
    platform::DiagLog::Write("context-menu", {{"labels", labels}},
                             {{"rows", row}, {"link_row", linkRow}, {"source_row", sourceRow}});
}

void ContextMenu::OnOpenLink(GSimpleAction*, GVariant* url, ContextMenu* self) {
    // Calling an empty std::function would throw, so choosing an entry whose callback is unset
    // does nothing.
    if (url != nullptr && self->actions.openInBackground) {
        self->actions.openInBackground(g_variant_get_string(url, nullptr));
    }
}

void ContextMenu::OnShowSource(GSimpleAction*, GVariant*, ContextMenu* self) {
    if (self->actions.showSource) {
        self->actions.showSource();
    }
}

}  // namespace browser
