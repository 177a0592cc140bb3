/*
 * Presents a window that paints its own controls to assistive technology as an ATK object with one
 * child per part. Creating an Impl hooks the accessible getter of the widget's class, and the
 * first request for the object builds it and an Entry for each part of the model. Questions are
 * answered from the model at the moment they are asked, while the order of children is the one
 * last announced. Changed queues an update that compares the model with what was last said and
 * signals the differences. ATK objects can outlive the Impl, so their back pointers are cleared
 * before it goes.
 */
#include "platform/DrawnAccessible.h"

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "platform/GObjectPtr.h"

namespace platform {

// Being an event handler lets it bind to the window's events and queue work with CallAfter. Queued
// calls belong to the handler and are dropped with it, so a lambda may hold a bare pointer to it.
struct DrawnAccessible::Impl : public wxEvtHandler {
    // What the bus was last told of an object, to tell it what changed.
    struct Said {
        wxString name;
        AtkRole role = ATK_ROLE_INVALID;
        std::uint64_t states = 0;
    };
    // Lives behind a unique_ptr because the ATK object points back at it: the vector may grow or
    // be reordered while the entry stays at one address.
    struct Entry {
        // The model's lasting identity for the part, where its index may change. Keys must differ
        // among the parts, as each search stops at the first match.
        std::uintptr_t key = 0;
        GObjectPtr<AtkObject> object;
        bool ownWindow = false;  // a child window's object, which tells the bus itself
        // The objects a label names: the window it labels, and the field in it.
        std::vector<GObjectPtr<AtkObject>> labelled;
        Said said;
        // What the bus last read; it borrows these texts.
        std::string name;
        // One slot for each action, filled when that action's name is asked for.
        std::vector<std::string> actions;
        std::vector<std::string> keys;
    };

    Impl(wxWindow& window, AccessibleModel& model);
    ~Impl() override;

    AtkObject* Object();
    void Changed();
    void Update();

    int PositionOf(const Entry& entry) const;
    int IndexOf(const Entry& entry) const;
    std::optional<AccessiblePart> Read(const Entry& entry) const;
    std::uint64_t StatesOf(const AccessiblePart& part) const;
    std::unique_ptr<Entry> MakeEntry(const AccessiblePart& part);
    void Label(Entry& label, GtkWidget* target, const wxString& text);
    void Forget(Entry& entry);
    void TellChanges(Entry& entry, const AccessiblePart& part);
    void UpdateOwn();
    void UpdateParts();
    void Act(std::uintptr_t key, int action);
    wxRect ScreenRect(const wxRect& client) const;

    void OnWindowChange(wxEvent& event);

    wxWindow& window;
    AccessibleModel& model;
    GtkWidget* const widget;
    // Null until somebody asks for the window's accessible object; until then there is nobody to
    // tell of changes.
    GObjectPtr<AtkObject> object;
    Said said;
    // Holds the text behind the pointer that WindowName returns.
    std::string name;
    // In the order last announced, which may lag behind the model until the next Update.
    std::vector<std::unique_ptr<Entry>> parts;
    // True while an Update is queued, so that a burst of changes leads to one.
    bool pending = false;
};

namespace {

using Impl = DrawnAccessible::Impl;

static_assert(ATK_STATE_LAST_DEFINED < 64, "a state is a bit of a 64-bit set");

constexpr std::uint64_t Bit(AtkStateType state) {
    // The one is 64 bits wide before the shift, since state numbers can go past 31.
    return std::uint64_t{1} << state;
}

// One flag may set several ATK states: enabled appears twice because ATK keeps ENABLED and
// SENSITIVE apart.
constexpr std::array<std::pair<unsigned, AtkStateType>, 12> kStates = {{
    {kAccessibleEnabled, ATK_STATE_ENABLED},
    {kAccessibleEnabled, ATK_STATE_SENSITIVE},
    {kAccessibleCheckable, ATK_STATE_CHECKABLE},
    {kAccessibleChecked, ATK_STATE_CHECKED},
    {kAccessibleSelectable, ATK_STATE_SELECTABLE},
    {kAccessibleSelected, ATK_STATE_SELECTED},
    {kAccessibleFocusable, ATK_STATE_FOCUSABLE},
    {kAccessibleFocused, ATK_STATE_FOCUSED},
    {kAccessibleHasPopup, ATK_STATE_HAS_POPUP},
    {kAccessibleBusy, ATK_STATE_BUSY},
    {kAccessibleExpandable, ATK_STATE_EXPANDABLE},
    {kAccessibleExpanded, ATK_STATE_EXPANDED},
}};

std::uint64_t AtkStates(unsigned states) {
    std::uint64_t bits = 0;
    for (const auto& [ours, atk] : kStates) {
        if ((states & ours) != 0) {
            bits |= Bit(atk);
        }
    }
    return bits;
}

// The caller owns the set returned and must release it or pass it on.
AtkStateSet* StateSetOf(std::uint64_t bits) {
    AtkStateSet* const set = atk_state_set_new();
    for (int state = 0; state < ATK_STATE_LAST_DEFINED; ++state) {
        if ((bits & Bit(static_cast<AtkStateType>(state))) != 0) {
            atk_state_set_add_state(set, static_cast<AtkStateType>(state));
        }
    }
    return set;
}

AtkRole AtkRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Panel:
            return ATK_ROLE_PANEL;
        case AccessibleRole::MenuBar:
            return ATK_ROLE_MENU_BAR;
        case AccessibleRole::Menu:
            return ATK_ROLE_MENU;
        case AccessibleRole::ToolBar:
            return ATK_ROLE_TOOL_BAR;
        case AccessibleRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::ToggleButton:
            return ATK_ROLE_TOGGLE_BUTTON;
        case AccessibleRole::PageTabList:
            return ATK_ROLE_PAGE_TAB_LIST;
        case AccessibleRole::PageTab:
            return ATK_ROLE_PAGE_TAB;
        case AccessibleRole::StatusBar:
            return ATK_ROLE_STATUSBAR;
        case AccessibleRole::Label:
            return ATK_ROLE_LABEL;
        case AccessibleRole::Image:
            return ATK_ROLE_IMAGE;
        case AccessibleRole::Tree:
            return ATK_ROLE_TREE;
        case AccessibleRole::TreeItem:
            return ATK_ROLE_TREE_ITEM;
    }
    // Reached only by a value that matches none of the cases above.
    return ATK_ROLE_UNKNOWN;
}

// The toolkit asks a widget's class for the widget's accessible object. The classes of the
// windows that draw their parts answer with ours for those windows and as before for others.
using GetAccessible = AtkObject* (*)(GtkWidget*);

std::map<GType, GetAccessible>& Originals() {
    // Made at first use, and keyed by the exact type whose getter was replaced, so that the search
    // in HookedGetAccessible can climb from a subclass to it.
    static std::map<GType, GetAccessible> originals;
    return originals;
}

std::map<GtkWidget*, Impl*>& Drawn() {
    // Holds an entry from the Impl's constructor to its destructor. The hook serves all widgets of
    // a class, and this map tells which of them are ours.
    static std::map<GtkWidget*, Impl*> drawn;
    return drawn;
}

AtkObject* HookedGetAccessible(GtkWidget* widget) {
    if (const auto found = Drawn().find(widget); found != Drawn().end()) {
        return found->second->Object();
    }
    // A class made after the hook went in inherited it: its nearest hooked ancestor knows.
    for (GType type = G_OBJECT_TYPE(widget); type != 0; type = g_type_parent(type)) {
        if (const auto original = Originals().find(type); original != Originals().end()) {
            // The original getter is called with the widget itself, whatever ancestor it was found
            // at, so other widgets of the class get the object they would have had without the
            // hook.
            return original->second(widget);
        }
    }
    return nullptr;
}

void HookClassOf(GtkWidget* widget) {
    GtkWidgetClass* const widgetClass = GTK_WIDGET_GET_CLASS(widget);
    // Already hooked, directly or by inheritance. Saving the getter again would record the hook as
    // its own original, and the lookup for other widgets would then call itself without end.
    if (widgetClass->get_accessible == HookedGetAccessible) {
        return;
    }
    // The old getter must be saved before the next line overwrites it.
    Originals()[G_OBJECT_TYPE(widget)] = widgetClass->get_accessible;
    widgetClass->get_accessible = HookedGetAccessible;
}

// The widget that has the keyboard when a window is focused, when that is another one: the
// text field of a combo box.
GtkWidget* FocusChildOf(GtkWidget* widget) {
    // Only a combo box with an entry has a text field inside; for other widgets the null tells
    // Label that there is no second object to name.
    if (GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) {
        return gtk_bin_get_child(GTK_BIN(widget));
    }
    return nullptr;
}

// "地址：" names the address box "地址".
std::string NameFromLabel(const wxString& label) {
    wxString name = label;
    // Trims the end only, so that a colon followed by spaces is still found as the last character.
    // At most one colon is then taken off.
    name.Trim();
    if (name.EndsWith(wxString::FromUTF8("：")) || name.EndsWith(wxString::FromUTF8(":"))) {
        name.RemoveLast();
    }
    return name.utf8_string();
}

// A new reference, for the bus or for us to keep.
AtkObject* Ref(AtkObject* object) {
    return ATK_OBJECT(g_object_ref(object));
}

void AdoptChild(AtkObject* child, AtkObject* parent) {
    // Setting it again would tell the bus of a new parent every time.
    if (child->accessible_parent != parent) {
        atk_object_set_parent(child, parent);
    }
}

}  // namespace
}  // namespace platform

// The window's own object: the toolkit's view of its widget, with the model's role, name,
// states and parts.
struct TabrinoDrawnWindow {
    // GObject needs the parent's structure to come first, as the same pointer is used for both
    // types.
    GtkWidgetAccessible parent;
    // Null before Object has set it and again once the Impl is gone, so each callback checks it
    // before use.
    platform::DrawnAccessible::Impl* impl;
};
struct TabrinoDrawnWindowClass {
    GtkWidgetAccessibleClass parentClass;
};

// One part the window draws. The toolkit's objects of a menu's items take their parent for
// one of its own, which a part is, without a widget.
struct TabrinoDrawnPart {
    GtkAccessible parent;
    platform::DrawnAccessible::Impl* impl;
    // Set and cleared together with impl, so a check of impl covers both.
    platform::DrawnAccessible::Impl::Entry* entry;
};
struct TabrinoDrawnPartClass {
    GtkAccessibleClass parentClass;
};

namespace {

// Declared ahead because the type definition below names them, while their bodies need the
// callbacks that follow it.
void tabrino_drawn_part_action_init(AtkActionIface* iface);
void tabrino_drawn_part_component_init(AtkComponentIface* iface);
void tabrino_drawn_part_selection_init(AtkSelectionIface* iface);

}  // namespace

// The macros generate the get_type functions and the parent_class pointers, through which the
// window's callbacks reach the toolkit's versions. They expect init and class_init functions with
// these name prefixes, defined further down.
G_DEFINE_TYPE(TabrinoDrawnWindow, tabrino_drawn_window, GTK_TYPE_WIDGET_ACCESSIBLE)
G_DEFINE_TYPE_WITH_CODE(TabrinoDrawnPart, tabrino_drawn_part, GTK_TYPE_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, tabrino_drawn_part_action_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                                  tabrino_drawn_part_component_init)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION,
                                                      tabrino_drawn_part_selection_init))

namespace {

using platform::AccessiblePart;
using Impl = platform::DrawnAccessible::Impl;

TabrinoDrawnWindow* AsWindow(gpointer object) {
    return reinterpret_cast<TabrinoDrawnWindow*>(object);
}

TabrinoDrawnPart* AsPart(gpointer object) {
    return reinterpret_cast<TabrinoDrawnPart*>(object);
}

// The part as the model tells it now, if it is still there.
std::optional<AccessiblePart> ReadPart(gpointer object) {
    TabrinoDrawnPart* const part = AsPart(object);
    // Forget clears the pointer, so an object still held elsewhere after its part has gone finds
    // nothing to read.
    if (part->impl == nullptr) {
        return std::nullopt;
    }
    return part->impl->Read(*part->entry);
}

const gchar* WindowName(AtkObject* object) {
    Impl* const impl = AsWindow(object)->impl;
    if (impl != nullptr) {
        const wxString name = impl->model.Name();
        if (!name.empty()) {
            // The caller receives a borrowed pointer, so the text must outlive this call; it stays
            // valid until the name is read again.
            impl->name = name.utf8_string();
            return impl->name.c_str();
        }
    }
    // Without an Impl, or when the model gives an empty name, the toolkit's own answer is used.
    return ATK_OBJECT_CLASS(tabrino_drawn_window_parent_class)->get_name(object);
}

gint WindowChildCount(AtkObject* object) {
    const Impl* const impl = AsWindow(object)->impl;
    // Counts the announced parts, not the model's, so that the count agrees with the
    // children-changed signals sent so far.
    return impl != nullptr ? static_cast<gint>(impl->parts.size()) : 0;
}

AtkObject* WindowChild(AtkObject* object, gint index) {
    const Impl* const impl = AsWindow(object)->impl;
    if (impl == nullptr || index < 0 || static_cast<std::size_t>(index) >= impl->parts.size()) {
        return nullptr;
    }
    AtkObject* const child = impl->parts[index]->object.get();
    // A drawn part got its parent in MakeEntry. A child window's object belongs to the toolkit and
    // gets this one as its parent when it is handed out.
    if (impl->parts[index]->ownWindow) {
        platform::AdoptChild(child, object);
    }
    return platform::Ref(child);
}

AtkStateSet* WindowStates(AtkObject* object) {
    AtkStateSet* const set =
        ATK_OBJECT_CLASS(tabrino_drawn_window_parent_class)->ref_state_set(object);
    if (const Impl* const impl = AsWindow(object)->impl) {
        AtkStateSet* const own = platform::StateSetOf(platform::AtkStates(impl->model.States()));
        // The union is a new set, so both inputs are released. The model can add states to the
        // toolkit's but cannot take one away.
        AtkStateSet* const both = atk_state_set_or_sets(set, own);
        g_object_unref(own);
        g_object_unref(set);
        return both;
    }
    return set;
}

}  // namespace

static void tabrino_drawn_window_class_init(TabrinoDrawnWindowClass* windowClass) {
    // The role has no override here because Object stores it once with atk_object_set_role; a
    // part's role is read from the model instead.
    AtkObjectClass* const atkClass = ATK_OBJECT_CLASS(windowClass);
    atkClass->get_name = WindowName;
    atkClass->get_n_children = WindowChildCount;
    atkClass->ref_child = WindowChild;
    atkClass->ref_state_set = WindowStates;
}

static void tabrino_drawn_window_init(TabrinoDrawnWindow* window) {
    window->impl = nullptr;
}

namespace {

const gchar* PartName(AtkObject* object) {
    TabrinoDrawnPart* const part = AsPart(object);
    const auto read = ReadPart(object);
    if (!read) {
        return "";
    }
    // Kept in the entry for the same reason as the window's name: the pointer returned is only
    // borrowed.
    part->entry->name = read->name.utf8_string();
    return part->entry->name.c_str();
}

AtkRole PartRole(AtkObject* object) {
    const auto read = ReadPart(object);
    return read ? platform::AtkRoleOf(read->role) : ATK_ROLE_INVALID;
}

gint PartIndex(AtkObject* object) {
    const TabrinoDrawnPart* const part = AsPart(object);
    // The place in the announced list, which may differ from the part's index in the model until
    // the next Update. Gives -1 once the part has been forgotten.
    return part->impl != nullptr ? part->impl->PositionOf(*part->entry) : -1;
}

// A menu's items are the toolkit's own objects of its popup's items.
GtkWidget* PopupOf(gpointer object) {
    const auto read = ReadPart(object);
    // Null for a part that has no menu and for one that is gone; the callers then answer as if it
    // had no children.
    return read && read->menu != nullptr ? read->menu->m_menu : nullptr;
}

// The toolkit's object of a menu's popup, which knows which of its items is chosen.
AtkSelection* PopupSelection(gpointer object) {
    GtkWidget* const popup = PopupOf(object);
    return popup != nullptr ? ATK_SELECTION(gtk_widget_get_accessible(popup)) : nullptr;
}

gint PartChildCount(AtkObject* object) {
    GtkWidget* const popup = PopupOf(object);
    if (popup == nullptr) {
        return 0;
    }
    GList* const items = gtk_container_get_children(GTK_CONTAINER(popup));
    const gint count = static_cast<gint>(g_list_length(items));
    // Frees only the list, which is a copy; the item widgets still belong to the popup.
    g_list_free(items);
    return count;
}

AtkObject* PartChild(AtkObject* object, gint index) {
    GtkWidget* const popup = PopupOf(object);
    if (popup == nullptr) {
        return nullptr;
    }
    GList* const items = gtk_container_get_children(GTK_CONTAINER(popup));
    // A negative index is raised to 0 just to make the unsigned cast meaningful; the check below
    // then refuses it.
    gpointer const item = g_list_nth_data(items, static_cast<guint>(std::max(index, 0)));
    g_list_free(items);
    if (index < 0 || item == nullptr) {
        return nullptr;
    }
    AtkObject* const child = gtk_widget_get_accessible(GTK_WIDGET(item));
    // Makes the way up from a menu item lead to this part, so that it agrees with the way down.
    platform::AdoptChild(child, object);
    return platform::Ref(child);
}

AtkStateSet* PartStates(AtkObject* object) {
    const TabrinoDrawnPart* const part = AsPart(object);
    const auto read = ReadPart(object);
    if (!read) {
        // A part that is gone reports DEFUNCT and nothing else, which tells a client that still
        // holds the object to let go of it.
        AtkStateSet* const set = atk_state_set_new();
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    return platform::StateSetOf(part->impl->StatesOf(*read));
}

}  // namespace

static void tabrino_drawn_part_class_init(TabrinoDrawnPartClass* partClass) {
    AtkObjectClass* const atkClass = ATK_OBJECT_CLASS(partClass);
    atkClass->get_name = PartName;
    atkClass->get_role = PartRole;
    atkClass->get_index_in_parent = PartIndex;
    atkClass->get_n_children = PartChildCount;
    atkClass->ref_child = PartChild;
    atkClass->ref_state_set = PartStates;
}

static void tabrino_drawn_part_init(TabrinoDrawnPart* part) {
    part->impl = nullptr;
    part->entry = nullptr;
}

namespace {

gint ActionCount(AtkAction* action) {
    const auto read = ReadPart(action);
    return read ? static_cast<gint>(read->actions.size()) : 0;
}

// The action's name or key binding, kept for the bus to read.
const gchar* ActionText(AtkAction* action, gint index, bool key) {
    TabrinoDrawnPart* const part = AsPart(action);
    const auto read = ReadPart(action);
    // The model may have fewer actions now than when the client counted them, so the index is
    // checked against a fresh reading.
    if (!read || index < 0 || static_cast<std::size_t>(index) >= read->actions.size()) {
        return nullptr;
    }
    std::vector<std::string>& kept = key ? part->entry->keys : part->entry->actions;
    // One slot per action lets the texts of several actions be held at the same time. A pointer
    // handed out earlier can go stale when its text is read again or the number of actions
    // changes.
    kept.resize(read->actions.size());
    const platform::AccessibleAction& wanted = read->actions[index];
    kept[index] = key ? wanted.keyBinding : wanted.name;
    return kept[index].c_str();
}

const gchar* ActionName(AtkAction* action, gint index) {
    return ActionText(action, index, false);
}

const gchar* ActionKeyBinding(AtkAction* action, gint index) {
    return ActionText(action, index, true);
}

gboolean DoAction(AtkAction* action, gint index) {
    TabrinoDrawnPart* const part = AsPart(action);
    const auto read = ReadPart(action);
    if (!read || index < 0 || static_cast<std::size_t>(index) >= read->actions.size()) {
        return FALSE;
    }
    Impl* const impl = part->impl;
    // The model is asked with its own current index, which IndexOf finds, not with the place
    // announced to the bus.
    if (!impl->model.CanDoAction(impl->IndexOf(*part->entry), index)) {
        return FALSE;
    }
    // A click may run a menu's loop: the bus's call returns first.
    const std::uintptr_t key = part->entry->key;
    // The key is carried instead of an index or the entry, since the parts may move or vanish
    // before the queued call runs. TRUE therefore means that the action was queued, not that it
    // has been done.
    impl->CallAfter([impl, key, index] { impl->Act(key, index); });
    return TRUE;
}

void tabrino_drawn_part_action_init(AtkActionIface* iface) {
    iface->get_n_actions = ActionCount;
    iface->get_name = ActionName;
    iface->get_keybinding = ActionKeyBinding;
    iface->do_action = DoAction;
}

void PartExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coordinates) {
    *x = *y = *width = *height = 0;
    // A part that is gone leaves all four numbers at zero.
    const TabrinoDrawnPart* const part = AsPart(component);
    const auto read = ReadPart(component);
    if (!read) {
        return;
    }
    // The model gives client coordinates. With the client area at (300, 200) on screen, a part at
    // (10, 5) comes to (310, 205).
    wxRect rect = part->impl->ScreenRect(read->rect);
    if (coordinates == ATK_XY_WINDOW) {
        const wxWindow* const top = wxGetTopLevelParent(&part->impl->window);
        // Window coordinates count from the top-level window: with that at (280, 150), the same
        // part is at (30, 55).
        rect.Offset(-(top != nullptr ? top->GetScreenPosition() : wxPoint()));
    } else if (coordinates == ATK_XY_PARENT) {
        // The parent is the window that draws the part, so the model's own position is already
        // relative to it. Only the position changes; the size is the same in all systems.
        rect.SetPosition(read->rect.GetPosition());
    }
    *x = rect.x;
    *y = rect.y;
    *width = rect.width;
    *height = rect.height;
}

AtkLayer PartLayer(AtkComponent*) {
    return ATK_LAYER_WIDGET;
}

void tabrino_drawn_part_component_init(AtkComponentIface* iface) {
    iface->get_extents = PartExtents;
    iface->get_layer = PartLayer;
}

// A menu's items tell it when one of them is chosen; the popup knows which.
AtkObject* ChosenItem(AtkSelection* selection, gint index) {
    AtkSelection* const popup = PopupSelection(selection);
    // The popup's object returns a new reference, which passes straight on to the caller.
    return popup != nullptr ? atk_selection_ref_selection(popup, index) : nullptr;
}

gint ChosenCount(AtkSelection* selection) {
    AtkSelection* const popup = PopupSelection(selection);
    return popup != nullptr ? atk_selection_get_selection_count(popup) : 0;
}

gboolean IsItemChosen(AtkSelection* selection, gint index) {
    AtkSelection* const popup = PopupSelection(selection);
    return popup != nullptr && atk_selection_is_child_selected(popup, index);
}

void tabrino_drawn_part_selection_init(AtkSelectionIface* iface) {
    // Only the reading half of the interface is filled in; a client chooses a menu item through
    // the item's own object, not through here.
    iface->ref_selection = ChosenItem;
    iface->get_selection_count = ChosenCount;
    iface->is_child_selected = IsItemChosen;
}

}  // namespace

namespace platform {

DrawnAccessible::Impl::Impl(wxWindow& window, AccessibleModel& model)
    : window(window), model(model), widget(static_cast<GtkWidget*>(window.GetHandle())) {
    // The window must already have its GTK widget, as the hook goes into that widget's class and
    // the map below is keyed by it.
    HookClassOf(widget);
    Drawn()[widget] = this;
    // Showing, resizing and focus can alter the states of the parts without any change in what the
    // model holds, so each of them also asks for an update.
    window.Bind(wxEVT_SHOW, &Impl::OnWindowChange, this);
    window.Bind(wxEVT_SIZE, &Impl::OnWindowChange, this);
    window.Bind(wxEVT_SET_FOCUS, &Impl::OnWindowChange, this);
    window.Bind(wxEVT_KILL_FOCUS, &Impl::OnWindowChange, this);
}

DrawnAccessible::Impl::~Impl() {
    window.Unbind(wxEVT_SHOW, &Impl::OnWindowChange, this);
    window.Unbind(wxEVT_SIZE, &Impl::OnWindowChange, this);
    window.Unbind(wxEVT_SET_FOCUS, &Impl::OnWindowChange, this);
    window.Unbind(wxEVT_KILL_FOCUS, &Impl::OnWindowChange, this);
    // From here on a request for this widget's object goes to the original getter instead of to an
    // Impl that is being destroyed.
    Drawn().erase(widget);
    for (const std::unique_ptr<Entry>& entry : parts) {
        // Needed even though the entries are about to be freed: a client may hold a part's object
        // longer, and it would keep pointing at them.
        Forget(*entry);
    }
    if (object != nullptr) {
        // The window's object may have other holders too. Without its impl, it reports no parts
        // and falls back on the toolkit for the rest.
        AsWindow(object.get())->impl = nullptr;
        gtk_accessible_set_widget(GTK_ACCESSIBLE(object.get()), nullptr);
    }
}

AtkObject* DrawnAccessible::Impl::Object() {
    if (object != nullptr) {
        return object.get();
    }
    // Stored before the parts are made, since MakeEntry gives them this object as their parent and
    // a nested request must find it instead of making a second one.
    object.reset(
        ATK_OBJECT(g_object_new(tabrino_drawn_window_get_type(), "widget", widget, nullptr)));
    AsWindow(object.get())->impl = this;
    atk_object_initialize(object.get(), widget);
    atk_object_set_role(object.get(), AtkRoleOf(model.Role()));
    // The starting point for UpdateOwn, so that the first update reports only what changed after
    // this. The role stays invalid here because UpdateOwn never compares it.
    said = {model.Name(), ATK_ROLE_INVALID, AtkStates(model.States())};
    for (int index = 0; index < model.PartCount(); ++index) {
        parts.push_back(MakeEntry(model.Part(index)));
    }
    return object.get();
}

void DrawnAccessible::Impl::Changed() {
    // With no object yet, nobody has been told anything that could be out of date; Object will
    // read the model afresh when it is first asked.
    if (object == nullptr || pending) {
        return;
    }
    pending = true;
    CallAfter([this] {
        // Cleared before the update, so that a change made while it runs queues another one.
        pending = false;
        Update();
    });
}

void DrawnAccessible::Impl::Update() {
    // Both steps signal through the window's object, so it must exist by now; Changed sees to
    // that.
    UpdateOwn();
    UpdateParts();
}

void DrawnAccessible::Impl::UpdateOwn() {
    const wxString nowName = model.Name();
    if (nowName != said.name) {
        said.name = nowName;
        // Carries no text: a listener that wants the name asks for it, and WindowName reads it
        // from the model.
        g_object_notify(G_OBJECT(object.get()), "accessible-name");
    }
    const std::uint64_t now = AtkStates(model.States());
    for (int state = 0; state < ATK_STATE_LAST_DEFINED; ++state) {
        const std::uint64_t bit = Bit(static_cast<AtkStateType>(state));
        // Only the states the model supplies are compared here; those that come from the toolkit's
        // part of the set are not tracked in said.
        if ((now & bit) != (said.states & bit)) {
            atk_object_notify_state_change(object.get(), static_cast<AtkStateType>(state),
                                           (now & bit) != 0);
        }
    }
    said.states = now;
}

void DrawnAccessible::Impl::UpdateParts() {
    // One snapshot serves all the steps below, so that keys, places and states come from the same
    // reading.
    std::vector<AccessiblePart> now;
    for (int index = 0; index < model.PartCount(); ++index) {
        now.push_back(model.Part(index));
    }
    const auto isNow = [&now](std::uintptr_t key) {
        return std::any_of(now.begin(), now.end(),
                           [key](const AccessiblePart& part) { return part.key == key; });
    };
    // Gone first, from the end, each at the place the bus knew it at.
    for (int index = static_cast<int>(parts.size()) - 1; index >= 0; --index) {
        if (isNow(parts[index]->key)) {
            continue;
        }
        // Taken off the list before the signal, so the child count is already right for a
        // listener, yet kept alive until the end of the pass because the signal needs its object.
        // If places 1 and 3 go, 3 is announced first and 1 is still correct afterwards.
        std::unique_ptr<Entry> gone = std::move(parts[index]);
        parts.erase(parts.begin() + index);
        Forget(*gone);
        g_signal_emit_by_name(object.get(), "children-changed::remove", index, gone->object.get());
    }
    // Plain pointers are enough for comparing the two orders, as moving a unique_ptr does not move
    // the entry behind it.
    std::vector<const Entry*> keptBefore;
    for (const auto& entry : parts) {
        keptBefore.push_back(entry.get());
    }
    std::vector<std::unique_ptr<Entry>> ordered;
    std::vector<bool> isNew;
    std::vector<const Entry*> keptAfter;
    for (const AccessiblePart& part : now) {
        // An entry already moved to the new order is empty.
        const auto kept = std::find_if(parts.begin(), parts.end(), [&part](const auto& entry) {
            // The null check matters because entries found earlier have been moved out and leave
            // empty pointers behind.
            return entry != nullptr && entry->key == part.key;
        });
        if (kept != parts.end()) {
            keptAfter.push_back(kept->get());
            ordered.push_back(std::move(*kept));
            isNew.push_back(false);
        } else {
            ordered.push_back(MakeEntry(part));
            isNew.push_back(true);
        }
    }
    // Parts that changed places (a tab dragged elsewhere): from the first one out of its old
    // order on, the bus hears them leave and come back where they are now, so that what it
    // keeps of each child's place stays true.
    const std::size_t inOrder = static_cast<std::size_t>(
        std::mismatch(keptBefore.begin(), keptBefore.end(), keptAfter.begin()).first -
        keptBefore.begin());
    // With A B C D before and A C B D now, only A is still in order. D, C and B are announced as
    // leaving from places 3, 2 and 1, and then C, B and D as arriving at 1, 2 and 3.
    for (std::size_t index = keptBefore.size(); index-- > inOrder;) {
        g_signal_emit_by_name(object.get(), "children-changed::remove", static_cast<guint>(index),
                              keptBefore[index]->object.get());
    }
    std::vector<std::size_t> added;
    std::size_t keptRank = 0;
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        // The rank advances only for kept parts, because a new one ends the test before the
        // increment. With A B before and A N B now, both kept parts are in order and only N at
        // place 1 is announced.
        if (isNew[index] || keptRank++ >= inOrder) {
            added.push_back(index);
        }
    }
    // The new list must be in place before the add signals, so that a listener that asks for the
    // child at that index gets it.
    parts = std::move(ordered);
    // Goes upwards, so that all the places below an announced one are already filled.
    for (const std::size_t index : added) {
        g_signal_emit_by_name(object.get(), "children-changed::add", static_cast<guint>(index),
                              parts[index]->object.get());
    }
    for (std::size_t index = 0; index < parts.size(); ++index) {
        // parts and now run in parallel by this point. A part made in this pass has its current
        // values in said already, so as a rule there is nothing more to tell.
        TellChanges(*parts[index], now[index]);
    }
}

void DrawnAccessible::Impl::TellChanges(Entry& entry, const AccessiblePart& part) {
    if (entry.ownWindow) {
        return;
    }
    AtkObject* const changed = entry.object.get();
    const AtkRole role = AtkRoleOf(part.role);
    if (role != entry.said.role) {
        entry.said.role = role;
        g_object_notify(G_OBJECT(changed), "accessible-role");
    }
    if (part.name != entry.said.name) {
        entry.said.name = part.name;
        g_object_notify(G_OBJECT(changed), "accessible-name");
    }
    const std::uint64_t now = StatesOf(part);
    for (int state = 0; state < ATK_STATE_LAST_DEFINED; ++state) {
        const std::uint64_t bit = Bit(static_cast<AtkStateType>(state));
        // Only differing bits go on, so the flip below always brings the record to the present
        // value.
        if ((now & bit) == (entry.said.states & bit)) {
            continue;
        }
        entry.said.states ^= bit;
        atk_object_notify_state_change(changed, static_cast<AtkStateType>(state), (now & bit) != 0);
        if (state == ATK_STATE_FOCUSED && (now & bit) != 0) {
            // Sent from the window's object, since the keyboard focus of the toolkit rests on the
            // window while the focused part is only drawn in it.
            g_signal_emit_by_name(object.get(), "active-descendant-changed", changed);
        }
    }
}

int DrawnAccessible::Impl::PositionOf(const Entry& entry) const {
    const auto found = std::find_if(parts.begin(), parts.end(),
                                    [&entry](const auto& part) { return part.get() == &entry; });
    return found == parts.end() ? -1 : static_cast<int>(found - parts.begin());
}

int DrawnAccessible::Impl::IndexOf(const Entry& entry) const {
    const int count = model.PartCount();
    // Most of the time the part is where the bus last heard it was.
    const int heard = PositionOf(entry);
    // The model may have shrunk since the last update, hence the check against its count. For a
    // tab just dragged from 2 to 0, place 2 holds another key and the search below finds it at 0.
    if (heard >= 0 && heard < count && model.Part(heard).key == entry.key) {
        return heard;
    }
    for (int index = 0; index < count; ++index) {
        if (model.Part(index).key == entry.key) {
            return index;
        }
    }
    return -1;
}

std::optional<AccessiblePart> DrawnAccessible::Impl::Read(const Entry& entry) const {
    const int index = IndexOf(entry);
    // The model dropped the part, though its removal may not have been announced yet; its object
    // then already answers as gone.
    if (index < 0) {
        return std::nullopt;
    }
    return model.Part(index);
}

std::uint64_t DrawnAccessible::Impl::StatesOf(const AccessiblePart& part) const {
    std::uint64_t bits = AtkStates(part.states);
    if (!window.IsEnabled()) {
        // A disabled window overrides the model: none of its parts can be used, whatever their own
        // flags say.
        bits &= ~(Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE));
    }
    if (window.IsShown()) {
        bits |= Bit(ATK_STATE_VISIBLE);
    }
    // Visible and showing differ: in a client area 800 wide, a part that starts at x 820 is
    // visible but not showing. A window whose parent is hidden has no showing parts either.
    if (window.IsShownOnScreen() && part.rect.Intersects(wxRect(window.GetClientSize()))) {
        bits |= Bit(ATK_STATE_SHOWING);
    }
    return bits;
}

std::unique_ptr<DrawnAccessible::Impl::Entry> DrawnAccessible::Impl::MakeEntry(
    const AccessiblePart& part) {
    auto entry = std::make_unique<Entry>();
    entry->key = part.key;
    if (part.window != nullptr) {
        entry->ownWindow = true;
        AtkObject* const child =
            gtk_widget_get_accessible(static_cast<GtkWidget*>(part.window->GetHandle()));
        // The toolkit's getter only lends the object, so a reference is taken to keep it for as
        // long as the entry lives.
        entry->object.reset(platform::Ref(child));
        return entry;
    }
    entry->object.reset(ATK_OBJECT(g_object_new(tabrino_drawn_part_get_type(), nullptr)));
    TabrinoDrawnPart* const drawn = AsPart(entry->object.get());
    // From here the object's callbacks can reach the model; both pointers stay good until Forget
    // clears them.
    drawn->impl = this;
    drawn->entry = entry.get();
    atk_object_set_parent(entry->object.get(), object.get());
    // Records the present values as already told, so the next update signals only later changes.
    entry->said = {part.name, AtkRoleOf(part.role), StatesOf(part)};
    if (part.labelFor != nullptr) {
        Label(*entry, static_cast<GtkWidget*>(part.labelFor->GetHandle()), part.name);
    }
    return entry;
}

void DrawnAccessible::Impl::Label(Entry& label, GtkWidget* target, const wxString& text) {
    const std::string name = NameFromLabel(text);
    // A combo box with a text field is named twice, as the keyboard focus lands on the field and
    // not on the box around it.
    for (GtkWidget* const named : {target, FocusChildOf(target)}) {
        if (named == nullptr) {
            continue;
        }
        AtkObject* const labelled = gtk_widget_get_accessible(named);
        // Kept so that Forget can undo the relations even if the labelled widget has been
        // destroyed by then.
        label.labelled.emplace_back(platform::Ref(labelled));
        // The relation is recorded at both ends, because a client may start from the label or from
        // the field.
        atk_object_add_relationship(label.object.get(), ATK_RELATION_LABEL_FOR, labelled);
        atk_object_add_relationship(labelled, ATK_RELATION_LABELLED_BY, label.object.get());
        atk_object_set_name(labelled, name.c_str());
    }
}

void DrawnAccessible::Impl::Forget(Entry& entry) {
    // The object of a child window belongs to that window and may live on, so it is neither cut
    // off nor declared defunct.
    if (entry.ownWindow) {
        return;
    }
    for (const GObjectPtr<AtkObject>& labelled : entry.labelled) {
        atk_object_remove_relationship(entry.object.get(), ATK_RELATION_LABEL_FOR, labelled.get());
        atk_object_remove_relationship(labelled.get(), ATK_RELATION_LABELLED_BY,
                                       entry.object.get());
    }
    TabrinoDrawnPart* const drawn = AsPart(entry.object.get());
    // Cleared before the notification, so that a listener that reads the part's states in response
    // finds it defunct.
    drawn->impl = nullptr;
    drawn->entry = nullptr;
    atk_object_notify_state_change(entry.object.get(), ATK_STATE_DEFUNCT, TRUE);
}

void DrawnAccessible::Impl::Act(std::uintptr_t key, int action) {
    for (int index = 0; index < model.PartCount(); ++index) {
        if (model.Part(index).key == key) {
            // Asked a second time because the state may have changed between the request and this
            // queued call. If the key is no longer there, nothing happens.
            if (model.CanDoAction(index, action)) {
                model.DoAction(index, action);
            }
            // Leaves at once, without touching the Impl again after an action that may have
            // changed a good deal.
            return;
        }
    }
}

wxRect DrawnAccessible::Impl::ScreenRect(const wxRect& client) const {
    return {window.ClientToScreen(client.GetPosition()), client.GetSize()};
}

void DrawnAccessible::Impl::OnWindowChange(wxEvent& event) {
    // Lets the window's other handlers see the event as well; this one only listens.
    event.Skip();
    Changed();
}

DrawnAccessible::DrawnAccessible(wxWindow& window, AccessibleModel& model)
    : impl(std::make_unique<Impl>(window, model)) {}

DrawnAccessible::~DrawnAccessible() = default;

void DrawnAccessible::Changed() {
    impl->Changed();
}

namespace {

AtkObject* AccessibleOf(wxWindow& window) {
    return gtk_widget_get_accessible(static_cast<GtkWidget*>(window.GetHandle()));
}

}  // namespace

void SetAccessibleName(wxWindow& window, const wxString& name) {
    atk_object_set_name(AccessibleOf(window), name.utf8_string().c_str());
}

void SetAccessibleName(wxDataViewCtrl& list, const wxString& name) {
    // The cast picks the overload for plain windows; without it this function would call itself.
    SetAccessibleName(static_cast<wxWindow&>(list), name);
    // The control's outer widget only wraps the tree view, which takes the keyboard focus, so both
    // objects get the name.
    atk_object_set_name(gtk_widget_get_accessible(list.GtkGetTreeView()),
                        name.utf8_string().c_str());
}

void SetAccessibleDescription(wxWindow& window, const wxString& description) {
    atk_object_set_description(AccessibleOf(window), description.utf8_string().c_str());
}

}  // namespace platform
