#pragma once

#include <wx/colour.h>
#include <wx/event.h>

// The colours the kit draws with, as the running GTK theme gives them to its own menu bars,
// menu items, toolbars, buttons, separators, status bars and notebook tabs; every one is
// opaque. They are read once per theme: when the theme or its dark preference changes, they
// are read again, every top-level window gets EVT_THEME_CHANGED and everything is drawn anew.
struct ThemeColours {
    // The bars: the bands, the menu bar and the toolbar.
    wxColour ground;
    wxColour text;
    wxColour buttonText;
    wxColour disabledText;
    // The menu bar's button whose menu is open, as the theme draws a chosen menu item.
    wxColour openGround;
    wxColour openText;
    wxColour separator;
    wxColour border;
    // The tab strip, as a notebook's header and tabs.
    wxColour tabsGround;
    wxColour tabHoverGround;
    wxColour tabSelectedGround;
    wxColour tabText;
    wxColour tabSelectedText;
    wxColour tabBorder;
    // The status bar's text.
    wxColour statusText;

    static const ThemeColours& Current();
};

// Sent to every top-level window once the new theme's colours are there.
wxDECLARE_EVENT(EVT_THEME_CHANGED, wxCommandEvent);
