/*
 * Defines three of the control kit's event types for the linker.
 */
#include "kit/KitEvents.h"

wxDEFINE_EVENT(EVT_TCN_SELCHANGING, wxNotifyEvent);
wxDEFINE_EVENT(EVT_TCN_SELCHANGE, wxNotifyEvent);
wxDEFINE_EVENT(EVT_TBN_DROPDOWN, wxCommandEvent);
