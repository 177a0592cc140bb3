#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousListener.h"

namespace platform {

enum class HandOff {
    HandedOver,  // a running window took the URL
    NoWindow,    // no window of the class is running
    Refused,     // a running window said no, or the URL does not fit any record
    NoAnswer,    // a running window did not take it before the deadline
};

// The sending side of a second start, before any toolkit is up: finds the first live window of
// the class (sockets in name order; those of dead processes are removed on the way), raises it
// and hands it the URL's record. A window that is there but busy, with its queue full, the
// connection dropped before the URL went or no answer yet, is tried again until the deadline.
// A startup token too long to send is left out.
HandOff HandOverUrl(const std::string& windowClass, std::string_view url,
                    const std::string& startupToken, std::chrono::milliseconds timeout);

// Whether a live window of the class is there to take URLs, without asking it anything.
bool WindowRunning(const std::string& windowClass);

}  // namespace platform
