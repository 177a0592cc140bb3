#pragma once

#include <wx/defs.h>

// wx takes window ids below 0x7FFF only, while the bars keep their traditional ids above it
// (the frame tells its bars apart by them). Such a window is created with a generated id and
// given the wanted one right after.
inline wxWindowID CreationId(wxWindowID id) {
    return id >= 0 && id < 0x7FFF ? id : wxID_ANY;
}
