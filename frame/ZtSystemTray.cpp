/*
 * Keeps one GTK status icon in the X11 notification area and turns mouse actions on it into menu
 * commands. The backend translates GTK signals into the tray message numbers and passes them to
 * the listeners AddTrayIcon installs. From there a message goes as EVT_TRAY_NOTIFY to the owner
 * window or, without an owner, to HandleTrayMessage, which opens the menu or runs its default item
 * for the main window. The notify record links these steps: its id selects both the messages
 * accepted and the menu built, so AddTrayIcon has to fill it first.
 */
#include "frame/ZtSystemTray.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/DiagLog.h"
#include "platform/Utf8.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"

wxDEFINE_EVENT(EVT_TRAY_NOTIFY, wxCommandEvent);

namespace {

// A notification area takes an icon in within a few round trips; one that has not after this
// long is not going to.
constexpr std::chrono::milliseconds kEmbeddingWait{3000};

// GtkStatusIcon is the toolkit's one icon that reports the embedding and exact double-clicks.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

struct StatusIconRelease {
    // Hiding comes first so that the icon leaves the area now, even if some other reference keeps
    // the object alive.
    void operator()(GtkStatusIcon* icon) const {
        gtk_status_icon_set_visible(icon, FALSE);
        g_object_unref(icon);
    }
};
using StatusIconPtr = std::unique_ptr<GtkStatusIcon, StatusIconRelease>;

struct EventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

class StatusIconBackend final : public TrayIconBackend {
  public:
    ~StatusIconBackend() override { Delete(); }

    bool Add(const wxIconBundle& icon, const wxString& tooltip, Listener listener) override {
        // A second Add replaces the earlier icon instead of putting another beside it.
        Delete();
        // Without a manager no embedding can come, so this fails at once instead of after the full
        // wait.
        if (!HasNotificationArea()) {
            return false;
        }
        images = icon;
        this->listener = std::move(listener);
        // Left unnamed: naming an icon trips the toolkit's own count of frozen updates.
        statusIcon.reset(gtk_status_icon_new());
        // A starting size; the size-changed signal brings the area's real one.
        SetImage(48);
        gtk_status_icon_set_tooltip_text(statusIcon.get(), tooltip.utf8_str());
        g_signal_connect(statusIcon.get(), "button-press-event", G_CALLBACK(OnButton), this);
        g_signal_connect(statusIcon.get(), "button-release-event", G_CALLBACK(OnButton), this);
        g_signal_connect(statusIcon.get(), "size-changed", G_CALLBACK(OnSizeChanged), this);
        if (!WaitForEmbedding()) {
            Delete();
            return false;
        }
        // Connected only after the wait: the first embedding is told by the return value, and the
        // listener hears just the later changes.
        g_signal_connect(statusIcon.get(), "notify::embedded", G_CALLBACK(OnEmbeddedChanged), this);
        LogState();
        return true;
    }

    void Delete() override {
        if (statusIcon == nullptr) {
            return;
        }
        // This precedes the release because hiding the icon changes its embedded state:
        // OnEmbeddedChanged would pass that on as a lost area, and the tray would bring a hidden
        // main window back.
        g_signal_handlers_disconnect_by_data(statusIcon.get(), this);
        statusIcon.reset();
    }

    bool IsEmbedded() const override {
        return statusIcon != nullptr && gtk_status_icon_is_embedded(statusIcon.get());
    }

    int PopupMenu(wxWindow& owner, wxMenu& menu) override {
        return owner.GetPopupMenuSelectionFromUser(menu);
    }

  private:
    // Some client owns the manager selection of the screen's notification area.
    static bool HasNotificationArea() {
        GdkDisplay* const display = gdk_display_get_default();
        // The manager selection is an X11 matter; on another display type, such as Wayland, the
        // answer is no.
        if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
            return false;
        }
        Display* const xdisplay = GDK_DISPLAY_XDISPLAY(display);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xdisplay));
        return XGetSelectionOwner(xdisplay, XInternAtom(xdisplay, name.c_str(), False)) != None;
    }

    // Takes the display's events in until the icon is embedded or the wait is over. The
    // embedding is seen as they are taken in; every other event is left queued as it came,
    // so nothing else is handled meanwhile.
    bool WaitForEmbedding() {
        GdkDisplay* const display = gdk_display_get_default();
        Display* const xdisplay = GDK_DISPLAY_XDISPLAY(display);
        std::vector<EventPtr> held;
        const auto deadline = std::chrono::steady_clock::now() + kEmbeddingWait;
        for (;;) {
            // Fetching runs the X events through GDK, which is what updates the embedded state;
            // the events themselves are only stored.
            while (GdkEvent* const event = gdk_display_get_event(display)) {
                held.emplace_back(event);
            }
            // Worked out anew on each round, as poll may return early: 1200 ms into the wait, 1800
            // ms are left.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (IsEmbedded() || left.count() <= 0) {
                break;
            }
            // XPending sends out buffered requests and counts events Xlib has already read.
            // Polling the socket with such events waiting could sleep through them, as their bytes
            // are no longer there.
            if (XPending(xdisplay) == 0) {
                pollfd connection{ConnectionNumber(xdisplay), POLLIN, 0};
                poll(&connection, 1, static_cast<int>(left.count()));
            }
        }
        for (const EventPtr& event : held) {
            // GDK queues a copy, so held still frees its own events; going from front to back
            // keeps their order.
            gdk_display_put_event(display, event.get());
        }
        return IsEmbedded();
    }

    void SetImage(int size) {
        // With images of 16 and 32 pixels, a size of 22 picks the 32 one. If none is usable, the
        // icon keeps the picture it has.
        const wxIcon image =
            images.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NEAREST_LARGER);
        if (image.IsOk()) {
            gtk_status_icon_set_from_pixbuf(statusIcon.get(), image.GetPixbuf());
        }
    }

    void LogState() const {
        platform::DiagLog::Write("tray-icon", {}, {{"embedded", IsEmbedded() ? 1 : 0}});
    }

    // Turns a GDK button event into a tray message, or 0 when there is none for it. GDK numbers
    // the buttons 1 left, 2 middle and 3 right, so the tables are indexed by button - 1: releasing
    // button 3 reads kRelease[2], which is kRightButtonUp. A triple click falls to the default and
    // gives 0.
    static unsigned MouseMessage(const GdkEventButton& event) {
        static constexpr unsigned kPress[] = {tray::kLeftButtonDown, tray::kMiddleButtonDown,
                                              tray::kRightButtonDown};
        static constexpr unsigned kDouble[] = {tray::kLeftButtonDoubleClick,
                                               tray::kMiddleButtonDoubleClick,
                                               tray::kRightButtonDoubleClick};
        static constexpr unsigned kRelease[] = {tray::kLeftButtonUp, tray::kMiddleButtonUp,
                                                tray::kRightButtonUp};
        if (event.button < 1 || event.button > 3) {
            return 0;
        }
        const unsigned button = event.button - 1;
        switch (event.type) {
            case GDK_BUTTON_PRESS:
                return kPress[button];
            case GDK_2BUTTON_PRESS:
                return kDouble[button];
            case GDK_BUTTON_RELEASE:
                return kRelease[button];
            default:
                return 0;
        }
    }

    static gboolean OnButton(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
        const unsigned message = MouseMessage(*event);
        auto* const backend = static_cast<StatusIconBackend*>(self);
        if (message != 0 && backend->listener.mouse) {
            backend->listener.mouse(message);
        }
        // The icon's own activate and popup-menu signals are not used.
        return TRUE;
    }

    static gboolean OnSizeChanged(GtkStatusIcon*, gint size, gpointer self) {
        auto* const backend = static_cast<StatusIconBackend*>(self);
        backend->SetImage(size);
        return TRUE;
    }

    static void OnEmbeddedChanged(GtkStatusIcon*, GParamSpec*, gpointer self) {
        auto* const backend = static_cast<StatusIconBackend*>(self);
        backend->LogState();
        if (backend->listener.embedded) {
            backend->listener.embedded(backend->IsEmbedded());
        }
    }

    StatusIconPtr statusIcon;
    // Kept after Add because each size change picks from it again.
    wxIconBundle images;
    Listener listener;
};

G_GNUC_END_IGNORE_DEPRECATIONS

// The first kTipSize - 1 bytes of the text or fewer, ending on a whole UTF-8 character.
std::string CutTrayTip(const std::string& text) {
    return std::string(platform::Utf8Prefix(text, CZtSystemTray::kTipSize - 1));
}

void SetBold(wxMenuItem& item, bool bold) {
    GtkWidget* const widget = item.GetMenuItem();
    GtkWidget* const label = widget != nullptr ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    if (label == nullptr || !GTK_IS_LABEL(label)) {
        return;
    }
    PangoAttrList* const attributes = pango_attr_list_new();
    // Without bold the list stays empty, and setting it removes a weight set earlier.
    if (bold) {
        pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    }
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
}

// Null when there is no such item. A position is checked against the count first, because wxMenu
// asserts on one out of range; a command id is also looked up in submenus.
wxMenuItem* FindMenuItem(wxMenu& menu, unsigned item, bool byPosition) {
    if (byPosition) {
        return item < menu.GetMenuItemCount() ? menu.FindItemByPosition(item) : nullptr;
    }
    return menu.FindItem(static_cast<int>(item));
}

// The default item is drawn in bold; at most one item is.
bool SetMenuDefaultItem(wxMenu& menu, unsigned item, bool byPosition) {
    wxMenuItem* const chosen = FindMenuItem(menu, item, byPosition);
    // Visits every entry, so an earlier default loses its bold; with chosen null no entry matches
    // and all turn plain.
    for (wxMenuItem* const entry : menu.GetMenuItems()) {
        SetBold(*entry, entry == chosen);
    }
    return chosen != nullptr && !chosen->IsSeparator();
}

// The foreground is for a window on screen: raising a hidden one would show it.
void BringToForeground(wxWindow& window) {
    if (window.IsShown()) {
        window.Raise();
    }
}

}  // namespace

std::unique_ptr<TrayIconBackend> TrayIconBackend::Create() {
    return std::make_unique<StatusIconBackend>();
}

CZtSystemTray::CZtSystemTray(std::unique_ptr<TrayIconBackend> backend,
                             std::function<wxWindow*()> mainWindow)
    : backend(std::move(backend)), mainWindow(std::move(mainWindow)) {}

CZtSystemTray::~CZtSystemTray() {
    DeleteTrayIcon();
}

bool CZtSystemTray::AddTrayIcon(wxWindow* parent, unsigned callbackMessage, const std::string& tip,
                                const wxIconBundle& icon, unsigned iconId) {
    // Filled in before the icon exists, since the listeners read owner and id from here.
    notify.owner = parent;
    notify.id = iconId;
    notify.callbackMessage = callbackMessage;
    notify.icon = icon;
    notify.flags = kAllFlags;
    const std::string text = CutTrayTip(tip);
    // Zeroing the array first leaves the terminating NUL in place: a tip of 80 ASCII bytes is cut
    // to 63, and the last byte stays zero.
    notify.tip.fill('\0');
    text.copy(notify.tip.data(), text.size());

    TrayIconBackend::Listener listener;
    listener.mouse = [this](unsigned message) { OnIconMessage(message); };
    listener.embedded = [this](bool embedded) { OnEmbeddingChanged(embedded); };
    iconAdded = backend->Add(icon, wxString::FromUTF8(text), std::move(listener));
    return iconAdded;
}

bool CZtSystemTray::AddTrayIcon(const std::string& tip, const wxIconBundle& icon, unsigned iconId) {
    return AddTrayIcon(nullptr, res::WM_TRAY_NOTIFY, tip, icon, iconId);
}

void CZtSystemTray::DeleteTrayIcon() {
    if (!iconAdded) {
        return;
    }
    // From here IsInNotificationArea is false until the next AddTrayIcon, whatever the backend
    // reports.
    notify.flags = 0;
    backend->Delete();
}

bool CZtSystemTray::SetDefaultMenuItem(unsigned item, bool byPosition) {
    if (item == defaultItem && byPosition == defaultByPosition) {
        return true;
    }
    // Kept even if no menu is found below; menus opened later are marked from these two fields.
    defaultItem = item;
    defaultByPosition = byPosition;
    auto popups = res::BuildMenu(static_cast<int>(notify.id));
    if (popups.empty()) {
        return false;
    }
    // On a copy: the default shows each time the menu is built to be opened.
    SetMenuDefaultItem(*popups.front().second, defaultItem, defaultByPosition);
    return true;
}

long CZtSystemTray::HandleTrayMessage(unsigned iconId, unsigned mouseMessage) {
    if (iconId != notify.id) {
        return 0;
    }
    wxWindow* const target = MainWindow();
    if (target == nullptr) {
        return 0;
    }
    // Only the low 16 bits name the message: 0x10205 is served as 0x205, a right button release.
    switch (mouseMessage & 0xFFFF) {
        case tray::kRightButtonUp:
            return ShowTrayMenu(*target) ? 1 : 0;
        case tray::kLeftButtonDoubleClick:
            return RunDefaultItem(*target) ? 1 : 0;
        // Other messages count as served though nothing is done.
        default:
            return 1;
    }
}

bool CZtSystemTray::IsInNotificationArea() const {
    return iconAdded && notify.flags != 0 && backend->IsEmbedded();
}

void CZtSystemTray::OnIconMessage(unsigned mouseMessage) {
    if (notify.owner == nullptr) {
        HandleTrayMessage(notify.id, mouseMessage);
        return;
    }
    wxCommandEvent event(EVT_TRAY_NOTIFY, static_cast<int>(notify.id));
    event.SetInt(static_cast<int>(mouseMessage));
    event.SetExtraLong(static_cast<long>(notify.callbackMessage));
    event.SetEventObject(notify.owner);
    notify.owner->ProcessWindowEvent(event);
}

void CZtSystemTray::OnEmbeddingChanged(bool embedded) {
    // A window hidden to an area that went away could never be brought back.
    auto* const window = dynamic_cast<wxTopLevelWindow*>(MainWindow());
    if (!embedded && window != nullptr && !window->IsShown()) {
        ShowRestored(*window);
    }
}

// A given callback decides alone, even when it returns null; the application's top window is used
// only without one. A window being deleted counts as none, so no menu or command is started for
// it.
wxWindow* CZtSystemTray::MainWindow() const {
    wxWindow* const window =
        mainWindow ? mainWindow() : (wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
    return window != nullptr && !window->IsBeingDeleted() ? window : nullptr;
}

bool CZtSystemTray::ShowTrayMenu(wxWindow& target) {
    // Owns the menu, so it has to live until PopupMenu returns.
    auto popups = res::BuildMenu(static_cast<int>(notify.id));
    if (popups.empty()) {
        return false;
    }
    wxMenu& menu = *popups.front().second;
    SetMenuDefaultItem(menu, defaultItem, defaultByPosition);
    BringToForeground(target);
    const int command = backend->PopupMenu(target, menu);
    // The choice arrives as an ordinary command once the menu is gone; the window it goes to
    // may close on it.
    if (command != wxID_NONE) {
        wxQueueEvent(target.GetEventHandler(), new wxCommandEvent(wxEVT_MENU, command));
    }
    // Closing the menu without a choice still counts as a served message.
    return true;
}

// Runs the default entry as if it were picked from the menu. A command is sent as it stands,
// without building a menu; a position has to be resolved first, so position 0 sends the id of the
// menu's first entry. False means only that the menu is missing.
bool CZtSystemTray::RunDefaultItem(wxWindow& target) {
    BringToForeground(target);
    int command = static_cast<int>(defaultItem);
    if (defaultByPosition) {
        auto popups = res::BuildMenu(static_cast<int>(notify.id));
        if (popups.empty()) {
            return false;
        }
        const wxMenuItem* const item =
            FindMenuItem(*popups.front().second, defaultItem, defaultByPosition);
        // A missing entry, a separator or a submenu leaves no command to run, yet the click counts
        // as served.
        if (item == nullptr || item->IsSeparator() || item->IsSubMenu()) {
            return true;
        }
        command = item->GetId();
    }
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(&target);
    target.ProcessWindowEvent(event);
    return true;
}

void ShowRestored(wxTopLevelWindow& window) {
    window.Iconize(false);
    window.Show();
    window.Raise();
}
