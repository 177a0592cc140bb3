#include "frame/AddressCompleter.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>

#include "platform/UrlHistory.h"

// The toolkit's own completion popup filters the suggestions by their first letters, closes
// on Tab and only fills the entry when a suggestion is picked; wx has no say in any of that,
// so these few things are done on the popup itself.
namespace {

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

void Forget(gpointer data) { std::unique_ptr<SharedPtr>(static_cast<SharedPtr*>(data)).reset(); }

void ForgetWithClosure(gpointer data, GClosure*) { Forget(data); }

AddressCompleter::Shared& SharedOf(gpointer data) { return **static_cast<SharedPtr*>(data); }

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
    SharedOf(data).popupShown = !wasGrabbed && gtk_widget_has_focus(entry);
}

// A suggestion picked with Enter or the mouse loads at once, as a typed address does.
gboolean OnMatchSelected(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* row,
                         gpointer data) {
    auto& box = *static_cast<wxComboBox*>(data);
    gchar* raw = nullptr;
    gtk_tree_model_get(model, row, 0, &raw, -1);
    const std::unique_ptr<gchar, GFree> url(raw);
    box.SetValue(wxString::FromUTF8(url != nullptr ? url.get() : ""));
    box.SetInsertionPointEnd();
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box.GetId());
    enter.SetEventObject(&box);
    enter.SetString(box.GetValue());
    box.GetEventHandler()->AddPendingEvent(enter);
    return TRUE;
}

// Tab and Shift+Tab in the open popup reach it as Down and Up; elsewhere Tab moves the focus.
void MoveThroughPopup(wxComboBox& box, const AddressCompleter::Shared& shared, wxKeyEvent& event) {
    const int modifiers = event.GetModifiers();
    if (event.GetKeyCode() != WXK_TAB || (modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT) ||
        !shared.popupShown) {
        event.Skip();
        return;
    }
    GtkEntry* const entry = EntryOf(box);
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

AddressCompleter::AddressCompleter(platform::UrlHistory& history) : history(history) {}

void AddressCompleter::GetCompletions(const wxString& prefix, wxArrayString& completions) {
    shared->suggestedFor = prefix.utf8_string();
    for (const auto& suggestion : history.Suggest(shared->suggestedFor, kScreenful)) {
        completions.push_back(wxString::FromUTF8(suggestion.url));
    }
}

void AddressCompleter::Attach(wxComboBox& box, platform::UrlHistory& history) {
    auto completer = std::make_unique<AddressCompleter>(history);
    const SharedPtr shared = completer->shared;
    if (!box.AutoComplete(completer.release())) {
        return;
    }
    GtkEntry* const entry = EntryOf(box);
    GtkEntryCompletion* const completion =
        entry != nullptr ? gtk_entry_get_completion(entry) : nullptr;
    if (completion == nullptr) {
        return;
    }
    gtk_entry_completion_set_match_func(completion, IsCurrentSuggestion, ShareWithToolkit(shared),
                                        Forget);
    g_signal_connect(completion, "match-selected", G_CALLBACK(OnMatchSelected), &box);
    g_signal_connect_data(entry, "grab-notify", G_CALLBACK(OnGrabNotify), ShareWithToolkit(shared),
                          ForgetWithClosure, GConnectFlags{});
    box.Bind(wxEVT_KEY_DOWN,
             [&box, shared](wxKeyEvent& event) { MoveThroughPopup(box, *shared, event); });
}
