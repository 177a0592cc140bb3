/*
 * Turns a view's back/forward list into bytes and back, refusing a list that holds an address
 * platform::IsRestorableUrl rejects. SaveHistoryState serialises the engine's session state.
 * RestoreHistoryState parses the bytes, applies them to a temporary view, checks the list that
 * results, and only then applies the same state to the real view and goes to its current entry.
 * Smart pointers with small deleters release the engine's objects on every return path.
 */
#include "browser/webkit/HistoryState.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/GObjectPtr.h"
#include "platform/SessionFile.h"

namespace browser {
namespace {

struct SessionStateUnref {
    void operator()(WebKitWebViewSessionState* state) const {
        webkit_web_view_session_state_unref(state);
    }
};
using SessionStatePtr = std::unique_ptr<WebKitWebViewSessionState, SessionStateUnref>;

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// Frees the list cells only. The back and forward getters hand over the list itself, while the
// items in it still belong to WebKit.
struct ListFree {
    void operator()(GList* list) const { g_list_free(list); }
};
using ListPtr = std::unique_ptr<GList, ListFree>;

// An item carries the address it ended at and the one first requested, which differ after a
// redirect, so both are checked. A missing address refuses the item; a missing original address
// does not.
bool IsRestorableItem(WebKitBackForwardListItem* item) {
    const char* const uri = webkit_back_forward_list_item_get_uri(item);
    const char* const original = webkit_back_forward_list_item_get_original_uri(item);
    return uri != nullptr && platform::IsRestorableUrl(uri) &&
           (original == nullptr || platform::IsRestorableUrl(original));
}

bool AllRestorable(GList* items) {
    for (GList* at = items; at != nullptr; at = at->next) {
        if (!IsRestorableItem(WEBKIT_BACK_FORWARD_LIST_ITEM(at->data))) {
            return false;
        }
    }
    return true;
}

// A list without a current entry is refused, as there would be nothing to load. An empty back or
// forward list is a null GList and passes.
bool IsRestorableList(WebKitBackForwardList* list) {
    WebKitBackForwardListItem* const current = webkit_back_forward_list_get_current_item(list);
    const ListPtr back(webkit_back_forward_list_get_back_list(list));
    const ListPtr forward(webkit_back_forward_list_get_forward_list(list));
    return current != nullptr && IsRestorableItem(current) && AllRestorable(back.get()) &&
           AllRestorable(forward.get());
}

// Gives null for empty or oversized input and for bytes the engine cannot decode. The size is
// checked before g_bytes_new copies the data.
SessionStatePtr ReadState(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > platform::kMaxHistoryStateBytes) {
        return nullptr;
    }
    const BytesPtr data(g_bytes_new(bytes.data(), bytes.size()));
    return SessionStatePtr(webkit_web_view_session_state_new(data.get()));
}

}  // namespace

std::string SaveHistoryState(WebKitWebView* view) {
    if (webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)) ==
        nullptr) {
        return {};
    }
    const SessionStatePtr state(webkit_web_view_get_session_state(view));
    const BytesPtr bytes(state ? webkit_web_view_session_state_serialize(state.get()) : nullptr);
    if (!bytes) {
        return {};
    }
    gsize size = 0;
    const auto* const data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // The size is passed explicitly because serialised data may contain zero bytes.
    return data != nullptr ? std::string(data, size) : std::string();
}

bool RestoreHistoryState(WebKitWebView* view, const std::string& state) {
    const SessionStatePtr read = ReadState(state);
    if (!read) {
        return false;
    }
    // Looked at in a view of its own first, so that a refused list never reaches the page.
    const auto trial = platform::AdoptSunk(webkit_web_view_new_with_related_view(view));
    WebKitWebView* const trialView = WEBKIT_WEB_VIEW(trial.get());
    // This fills only the trial view's list. The trial view is released on return, whether the
    // list is accepted or refused.
    webkit_web_view_restore_session_state(trialView, read.get());
    if (!IsRestorableList(webkit_web_view_get_back_forward_list(trialView))) {
        return false;
    }
    // A load under way (a new page's start page) would otherwise end up on top of the list.
    webkit_web_view_stop_loading(view);
    // Uses the same parsed state as the trial, so the list that was checked is the list that is
    // applied.
    webkit_web_view_restore_session_state(view, read.get());
    WebKitBackForwardListItem* const current =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
    if (current == nullptr) {
        return false;
    }
    // Restoring fills the list only; the page loads when it goes to the entry.
    webkit_web_view_go_to_back_forward_list_item(view, current);
    return true;
}

}  // namespace browser
