#pragma once

#include <wx/event.h>

// Notifications of the control kit. All of them are command events, so they travel up the
// parent chain to the frame whichever kit control (or container of one) sits in between.
wxDECLARE_EVENT(EVT_TCN_SELCHANGING, wxNotifyEvent);  // vetoable; id = the tab control's id
wxDECLARE_EVENT(EVT_TCN_SELCHANGE, wxNotifyEvent);
// A middle click on a tab; GetInt() = the tab's index.
wxDECLARE_EVENT(EVT_TCN_MIDDLECLICK, wxNotifyEvent);
// A double-click on the part of the strip that holds no tab.
wxDECLARE_EVENT(EVT_TCN_EMPTYDBLCLICK, wxNotifyEvent);
// The user moves a tab to another place (a drag, or Shift and an arrow key): GetInt() = its
// index, GetExtraLong() = the index it is to take. The handler moves it with MoveItem, and
// whatever the tab stands for with it; a tab left where it was stays there.
wxDECLARE_EVENT(EVT_TCN_MOVEITEM, wxNotifyEvent);
// The user asks for a tab's menu (the right button, the menu key or Shift+F10): GetInt() = the
// tab's index, GetPosition() = where on the screen the menu opens.
wxDECLARE_EVENT(EVT_TCN_ITEMMENU, wxContextMenuEvent);
wxDECLARE_EVENT(EVT_TBN_DROPDOWN, wxCommandEvent);  // id = the toolbar's id; GetInt() = command

constexpr long TCN_SELCHANGE = -551, TCN_SELCHANGING = -552;

// Band styles of CCJReBar::AddBand.
constexpr long RBBS_BREAK = 0x1, RBBS_FIXEDSIZE = 0x2, RBBS_FIXEDBMP = 0x20,
               RBBS_GRIPPERALWAYS = 0x80;
// Button style and extended style of CCJToolBar.
constexpr long TBSTYLE_DROPDOWN = 0x8, TBSTYLE_EX_DRAWDDARROWS = 0x1;
// Styles of CCJFlatTabCtrl.
constexpr long TCS_SCROLLBUTTONS = 0x4, TCS_TOOLTIPS = 0x4000;
// Pane style of CCJStatusBar.
constexpr long SBPS_STRETCH = 0x08000000;
