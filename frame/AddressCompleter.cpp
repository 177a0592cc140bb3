#include "frame/AddressCompleter.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>

#include <string>
#include <utility>

#include "frame/ShownAddress.h"
#include "platform/DiagLog.h"
#include "platform/UrlHistory.h"

// The toolkit's own completion popup filters the suggestions by their first letters, closes
// on Tab and only fills the entry when a suggestion is picked; wx has no say in any of that,
// so these few things are done on the popup itself.
struct AddressCompleter::Shared {
    wxComboBox* box = nullptr;
    // The text the current suggestions were made for.
    std::string suggestedFor;
    bool popupShown = false;
    // Enter was pressed while the popup was open; it reaches the entry when nothing was picked.
    bool enterInPopup = false;
    // The row the keys or the pointer moved to in the list, and the text it was offered for.
    int keptRow = -1;
    std::string keptFor;
};

namespace {

using platform::DiagLog;
using SharedPtr = std::shared_ptr<AddressCompleter::Shared>;

struct GdkEventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// A copy of the shared state for the toolkit to keep as callback data; freed by Forget.
gpointer ShareWithToolkit(const SharedPtr& shared) {
    return std::make_unique<SharedPtr>(shared).release();
}

void Forget(gpointer data) {
    std::unique_ptr<SharedPtr>(static_cast<SharedPtr*>(data)).reset();
}

void ForgetWithClosure(gpointer data, GClosure*) {
    Forget(data);
}

AddressCompleter::Shared& SharedOf(gpointer data) {
    return **static_cast<SharedPtr*>(data);
}

GtkEntry* EntryOf(wxComboBox& box) {
    GtkWidget* const combo = box.GetHandle();
    if (combo == nullptr || !GTK_IS_BIN(combo)) {
        return nullptr;
    }
    GtkWidget* const child = gtk_bin_get_child(GTK_BIN(combo));
    return child != nullptr && GTK_IS_ENTRY(child) ? GTK_ENTRY(child) : nullptr;
}

// The history has chosen the suggestions already, whatever their first letters. Only those
// made for another text stay hidden: the page may have put its address in the box since.
gboolean IsCurrentSuggestion(GtkEntryCompletion* completion, const gchar*, GtkTreeIter*,
                             gpointer data) {
    GtkWidget* const entry = gtk_entry_completion_get_entry(completion);
    return entry != nullptr && SharedOf(data).suggestedFor == gtk_entry_get_text(GTK_ENTRY(entry));
}

// The popup grabs the pointer while it shows, which shadows the entry.
void OnGrabNotify(GtkWidget* entry, gboolean wasGrabbed, gpointer data) {
    AddressCompleter::Shared& shared = SharedOf(data);
    shared.popupShown = !wasGrabbed && gtk_widget_has_focus(entry);
    if (!shared.popupShown) {
        shared.keptRow = -1;
    }
}

GtkTreeView* FirstTreeView(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) {
        return GTK_TREE_VIEW(widget);
    }
    GtkTreeView* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
            found = FirstTreeView(GTK_WIDGET(child->data));
        }
    }
    return found;
}

// The list of the suggestions: the first in the popup window the toolkit attaches to the entry.
GtkTreeView* PopupListOf(GtkEntry* entry) {
    GtkTreeView* list = nullptr;
    g_autoptr(GList) windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && list == nullptr; item = item->next) {
        if (gtk_window_get_attached_to(GTK_WINDOW(item->data)) == GTK_WIDGET(entry)) {
            list = FirstTreeView(GTK_WIDGET(item->data));
        }
    }
    return list;
}

int RowOf(GtkTreeModel* model, GtkTreeIter& row) {
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &row);
    return gtk_tree_path_get_indices(path)[0];
}

// The toolkit goes over the list again a moment after each change of the text, from a timer
// rather than for an event, and lets go of the row the keys or the pointer had moved to
// before: Enter would then load the typed text. That row is kept.
void OnListSelection(GtkTreeSelection* selection, gpointer data) {
    AddressCompleter::Shared& shared = SharedOf(data);
    GtkEntry* const entry = EntryOf(*shared.box);
    if (entry == nullptr) {
        return;
    }
    GtkTreeView* const list = gtk_tree_selection_get_tree_view(selection);
    GtkTreeModel* const model = gtk_tree_view_get_model(list);
    GtkTreeIter row;
    const int selected =
        gtk_tree_selection_get_selected(selection, nullptr, &row) ? RowOf(model, row) : -1;
    const std::unique_ptr<GdkEvent, GdkEventFree> cause(gtk_get_current_event());
    if (cause != nullptr) {
        shared.keptRow = selected;
        shared.keptFor = gtk_entry_get_text(entry);
    } else if (selected < 0 && shared.keptRow >= 0 && shared.popupShown &&
               shared.keptFor == gtk_entry_get_text(entry) &&
               shared.keptRow < gtk_tree_model_iter_n_children(model, nullptr)) {
        g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(shared.keptRow, -1);
        // Tells of the row again as it is selected.
        gtk_tree_view_set_cursor(list, path, nullptr, FALSE);
        return;
    }
    const char* const by = cause == nullptr               ? "update"
                           : cause->type == GDK_KEY_PRESS ? "keys"
                                                          : "pointer";
    DiagLog::Write("suggestion-row", {{"by", by}}, {{"row", selected}});
}

void SendEnter(wxComboBox& box) {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box.GetId());
    enter.SetEventObject(&box);
    enter.SetString(box.GetValue());
    box.GetEventHandler()->AddPendingEvent(enter);
}

// A suggestion picked with Enter or the mouse loads at once, as a typed address does.
gboolean OnMatchSelected(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* row,
                         gpointer data) {
    wxComboBox& box = *SharedOf(data).box;
    gchar* raw = nullptr;
    gtk_tree_model_get(model, row, 0, &raw, -1);
    const std::unique_ptr<gchar, GFree> url(raw);
    // Not a change of the typed text: asking for suggestions for it would show the popup again.
    box.ChangeValue(wxString::FromUTF8(url != nullptr ? url.get() : ""));
    box.SetInsertionPointEnd();
    SendEnter(box);
    return TRUE;
}

// wx does not see Enter as the box's own while the popup is open; the entry still activates
// when nothing in the popup was picked.
void OnActivate(GtkEntry*, gpointer data) {
    AddressCompleter::Shared& shared = SharedOf(data);
    if (std::exchange(shared.enterInPopup, false)) {
        SendEnter(*shared.box);
    }
}

// wx takes the box's Enter style away while the popup shows and gives it back when it hides,
// but it is told of one showing twice and then never gives it back: Enter after the popup
// closed by itself would do nothing.
void KeepEnterOfTheBox(wxComboBox& box) {
    if (!box.HasFlag(wxTE_PROCESS_ENTER)) {
        box.ToggleWindowStyle(wxTE_PROCESS_ENTER);
    }
}

// Tab and Shift+Tab in the open popup reach it as Down and Up; elsewhere Tab moves the focus.
// Enter is noted for OnActivate.
void OnKeyDown(AddressCompleter::Shared& shared, wxKeyEvent& event) {
    const int modifiers = event.GetModifiers();
    shared.enterInPopup =
        event.GetKeyCode() == WXK_RETURN && modifiers == wxMOD_NONE && shared.popupShown;
    if (event.GetKeyCode() == WXK_RETURN && !shared.popupShown) {
        KeepEnterOfTheBox(*shared.box);
    }
    if (event.GetKeyCode() != WXK_TAB || (modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT) ||
        !shared.popupShown) {
        event.Skip();
        return;
    }
    GtkEntry* const entry = EntryOf(*shared.box);
    const std::unique_ptr<GdkEvent, GdkEventFree> key(gtk_get_current_event());
    if (entry == nullptr || key == nullptr || key->type != GDK_KEY_PRESS) {
        event.Skip();
        return;
    }
    key->key.keyval = modifiers == wxMOD_SHIFT ? GDK_KEY_Up : GDK_KEY_Down;
    key->key.state &= ~GDK_SHIFT_MASK;
    gtk_widget_event(GTK_WIDGET(entry), key.get());
}

}  // namespace

AddressCompleter::AddressCompleter(platform::UrlHistory& history)
    : history(history), shared(std::make_shared<Shared>()) {}

void AddressCompleter::GetCompletions(const wxString& prefix, wxArrayString& completions) {
    shared->suggestedFor = prefix.utf8_string();
    for (const auto& suggestion : history.Suggest(shared->suggestedFor, kScreenful)) {
        completions.push_back(wxString::FromUTF8(ShownAddress(suggestion.url)));
    }
}

bool AddressCompleter::IsShowingSuggestions(wxComboBox& box) {
    GtkEntry* const entry = EntryOf(box);
    // The open popup holds the grab, in a window of its own.
    GtkWidget* const grab = gtk_grab_get_current();
    return entry != nullptr && grab != nullptr &&
           gtk_widget_get_toplevel(grab) != gtk_widget_get_toplevel(GTK_WIDGET(entry));
}

void AddressCompleter::Attach(wxComboBox& box, platform::UrlHistory& history) {
    GtkEntry* const entry = EntryOf(box);
    if (entry == nullptr) {
        return;
    }
    auto completer = std::make_unique<AddressCompleter>(history);
    const SharedPtr shared = completer->shared;
    shared->box = &box;
    if (!box.AutoComplete(completer.release())) {
        return;
    }
    GtkEntryCompletion* const completion = gtk_entry_get_completion(entry);
    if (completion == nullptr) {
        return;
    }
    gtk_entry_completion_set_match_func(completion, IsCurrentSuggestion, ShareWithToolkit(shared),
                                        Forget);
    g_signal_connect_data(completion, "match-selected", G_CALLBACK(OnMatchSelected),
                          ShareWithToolkit(shared), ForgetWithClosure, GConnectFlags{});
    g_signal_connect_data(entry, "grab-notify", G_CALLBACK(OnGrabNotify), ShareWithToolkit(shared),
                          ForgetWithClosure, GConnectFlags{});
    g_signal_connect_data(entry, "activate", G_CALLBACK(OnActivate), ShareWithToolkit(shared),
                          ForgetWithClosure, GConnectFlags{});
    if (GtkTreeView* const list = PopupListOf(entry)) {
        g_signal_connect_data(gtk_tree_view_get_selection(list), "changed",
                              G_CALLBACK(OnListSelection), ShareWithToolkit(shared),
                              ForgetWithClosure, GConnectFlags{});
    }
    box.Bind(wxEVT_KEY_DOWN, [shared](wxKeyEvent& event) { OnKeyDown(*shared, event); });
    // wx does not survive its popup closing once the box is half destroyed (the grab given
    // back calls into it), so the completion goes while the box is still whole.
    box.Bind(wxEVT_DESTROY, [&box](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == &box) {
            box.AutoComplete(static_cast<wxTextCompleter*>(nullptr));
        }
        event.Skip();
    });
}
