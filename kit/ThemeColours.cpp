/*
 * Works out the colours of the kit's own drawing from the GTK theme, by building style contexts
 * for the CSS nodes of widgets that are never made. The first call of ThemeColours::Current reads
 * them into one cache and starts watching the theme settings. When a setting changes, a deferred
 * call reads the colours again, sends EVT_THEME_CHANGED to the top-level windows and repaints them
 * with their children. Transparent theme colours are mixed with what lies below, so grounds are
 * worked out before the texts and borders on them.
 */
#include "kit/ThemeColours.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/DiagLog.h"
#include "platform/GObjectPtr.h"

wxDEFINE_EVENT(EVT_THEME_CHANGED, wxCommandEvent);

namespace {

struct PathUnref {
    void operator()(GtkWidgetPath* path) const { gtk_widget_path_unref(path); }
};

// One CSS node of a widget the theme styles, below its parent node: what the theme gives it
// is read without making the widget.
class StyleNode {
  public:
    StyleNode(const StyleNode* parent, const char* name,
              std::initializer_list<const char*> classes = {})
        : context(gtk_style_context_new()) {
        // A style context finds its rules by the full path from the root, so the parent's path is
        // copied and one element is added. Working on a copy leaves the parent's own path as it
        // was.
        const std::unique_ptr<GtkWidgetPath, PathUnref> path(
            parent != nullptr ? gtk_widget_path_copy(gtk_style_context_get_path(parent->Get()))
                              : gtk_widget_path_new());
        // No widget type stands behind the element; the object name and the classes are what the
        // theme's selectors can match.
        gtk_widget_path_append_type(path.get(), G_TYPE_NONE);
        // Index -1 means the last element, the one just added.
        gtk_widget_path_iter_set_object_name(path.get(), -1, name);
        for (const char* const className : classes) {
            gtk_widget_path_iter_add_class(path.get(), -1, className);
        }
        gtk_style_context_set_path(Get(), path.get());
        if (parent != nullptr) {
            // The path only selects rules; inherited values, such as a text colour set on an outer
            // node, come through the parent context.
            gtk_style_context_set_parent(Get(), parent->Get());
        }
    }

    GdkRGBA Foreground(GtkStateFlags state = GTK_STATE_FLAG_NORMAL) const {
        gtk_style_context_set_state(Get(), state);
        GdkRGBA colour;
        gtk_style_context_get_color(Get(), state, &colour);
        return colour;
    }
    GdkRGBA Background(GtkStateFlags state = GTK_STATE_FLAG_NORMAL) const {
        return Property("background-color", state);
    }
    GdkRGBA Border(GtkStateFlags state = GTK_STATE_FLAG_NORMAL) const {
        return Property("border-top-color", state);
    }

  private:
    GtkStyleContext* Get() const { return context.get(); }

    GdkRGBA Property(const char* name, GtkStateFlags state) const {
        gtk_style_context_set_state(Get(), state);
        GdkRGBA* value = nullptr;
        gtk_style_context_get(Get(), state, name, &value, nullptr);
        // Without a value the colour is all zeros, so fully transparent, and Over then gives the
        // ground unchanged. The value is a copy that belongs to the caller, hence the free below.
        const GdkRGBA colour = value != nullptr ? *value : GdkRGBA{};
        gdk_rgba_free(value);
        return colour;
    }

    platform::GObjectPtr<GtkStyleContext> context;
};

// What a colour the theme gives with some transparency looks like on its ground.
wxColour Over(const GdkRGBA& top, const wxColour& ground) {
    const auto channel = [&top](double value, unsigned char below) {
        // Black at alpha 0.5 on a channel of 255 gives 0 * 0.5 + 1 * 0.5 = 0.5, then 0.5 * 255 +
        // 0.5 = 128. The added 0.5 rounds to the nearest step, as the cast alone would cut off.
        // Alpha 1 gives the top colour, alpha 0 the ground.
        const double mixed = value * top.alpha + below / 255.0 * (1 - top.alpha);
        return static_cast<unsigned char>(mixed * 255 + 0.5);
    };
    return {channel(top.red, ground.Red()), channel(top.green, ground.Green()),
            channel(top.blue, ground.Blue())};
}

ThemeColours Read() {
    const StyleNode window(nullptr, "window", {"background"});
    // The system's button face lies under everything, so a theme whose window background is
    // transparent still yields an opaque ground.
    const wxColour windowGround =
        Over(window.Background(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ThemeColours colours;

    const StyleNode toolbar(&window, "toolbar");
    colours.ground = Over(toolbar.Background(), windowGround);
    const StyleNode menubar(&window, "menubar");
    const StyleNode barItem(&menubar, "menuitem");
    colours.text = Over(barItem.Foreground(), colours.ground);
    const StyleNode button(&toolbar, "button");
    colours.buttonText = Over(button.Foreground(), colours.ground);
    colours.disabledText = Over(button.Foreground(GTK_STATE_FLAG_INSENSITIVE), colours.ground);
    // Has to come before the separator, which may fall back to it.
    colours.border = Over(button.Border(), colours.ground);
    const StyleNode separator(&toolbar, "separator");
    colours.separator = Over(separator.Background(), colours.ground);
    // Compared after mixing, so this catches a fully transparent separator as well as one painted
    // in the toolbar's own colour.
    if (colours.separator == colours.ground) {
        // A theme that draws no separators still parts our bands.
        colours.separator = colours.border;
    }

    const StyleNode menu(&window, "menu");
    const StyleNode menuItem(&menu, "menuitem");
    const wxColour menuGround = Over(menu.Background(), windowGround);
    // An open popup's button looks like a highlighted menu item, so its ground is mixed over the
    // menu's background, not the toolbar's.
    colours.openGround = Over(menuItem.Background(GTK_STATE_FLAG_PRELIGHT), menuGround);
    colours.openText = Over(menuItem.Foreground(GTK_STATE_FLAG_PRELIGHT), colours.openGround);

    const StyleNode notebook(&window, "notebook");
    const wxColour notebookGround = Over(notebook.Background(), windowGround);
    // The class picks the theme's rules for a notebook with its tabs along the bottom edge.
    const StyleNode header(&notebook, "header", {"bottom"});
    const StyleNode tabs(&header, "tabs");
    const StyleNode tab(&tabs, "tab");
    const StyleNode label(&tab, "label");
    const StyleNode stack(&notebook, "stack");
    colours.tabsGround = Over(header.Background(), notebookGround);
    colours.tabHoverGround = Over(tab.Background(GTK_STATE_FLAG_PRELIGHT), colours.tabsGround);
    // The selected tab takes the background of the notebook's pages instead of the tab node's own,
    // so it joins the page it belongs to.
    colours.tabSelectedGround = Over(stack.Background(), notebookGround);
    colours.tabText = Over(label.Foreground(), colours.tabsGround);
    colours.tabSelectedText =
        Over(label.Foreground(GTK_STATE_FLAG_CHECKED), colours.tabSelectedGround);
    colours.tabBorder = Over(header.Border(), colours.tabsGround);

    const StyleNode statusbar(&window, "statusbar");
    const StyleNode statusLabel(&statusbar, "label");
    colours.statusText = Over(statusLabel.Foreground(), windowGround);
    return colours;
}

std::optional<ThemeColours>& Cached() {
    // Empty until Current first fills it. A new theme is assigned into the same object, so a
    // reference from Current stays valid and shows the new colours.
    static std::optional<ThemeColours> colours;
    return colours;
}

void RefreshTree(wxWindow& window) {
    window.Refresh();
    for (wxWindow* const child : window.GetChildren()) {
        RefreshTree(*child);
    }
}

void LogTheme() {
    // Leaves before the settings are queried when the log is off.
    if (!platform::DiagLog::Enabled()) {
        return;
    }
    gchar* name = nullptr;
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name,
                 "gtk-application-prefer-dark-theme", &dark, nullptr);
    // The string from g_object_get belongs to the caller, so it is copied before being freed; a
    // missing name becomes empty text.
    const std::string theme = name != nullptr ? name : "";
    g_free(name);
    platform::DiagLog::Write("theme", {{"theme_name", theme}}, {{"dark", dark ? 1 : 0}});
}

void ApplyNewTheme() {
    // The cache is replaced before any window hears of the change, so a handler that calls Current
    // gets the new colours. Each window is repainted only after its handlers have run.
    Cached() = Read();
    LogTheme();
    for (wxWindow* const window : wxTopLevelWindows) {
        wxCommandEvent changed(EVT_THEME_CHANGED, window->GetId());
        changed.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(changed);
        RefreshTree(*window);
    }
}

void OnThemeSetting(GtkSettings*, GParamSpec*, gpointer) {
    // The toolkit loads the new style sheet first; both settings may change at once.
    static bool pending = false;
    // When both settings change together, the first notification queues the work and the second
    // returns here, so the theme is read once. Without an application object there is nothing to
    // queue on.
    if (pending || wxTheApp == nullptr) {
        return;
    }
    pending = true;
    wxTheApp->CallAfter([] {
        // Cleared before the work starts, so a change that comes in meanwhile queues another round
        // instead of being dropped.
        pending = false;
        ApplyNewTheme();
    });
}

void WatchTheme() {
    GtkSettings* const settings = gtk_settings_get_default();
    // Without default settings nothing is watched, and the colours stay as first read.
    if (settings == nullptr) {
        return;
    }
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(OnThemeSetting), nullptr);
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(OnThemeSetting), nullptr);
}

}  // namespace

const ThemeColours& ThemeColours::Current() {
    std::optional<ThemeColours>& colours = Cached();
    // Runs once, since nothing empties the cache again; the signal handlers are thus connected a
    // single time. GTK must be initialised before the first call.
    if (!colours) {
        colours = Read();
        WatchTheme();
        LogTheme();
    }
    return *colours;
}
