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
    Failed,      // one did not take it in time, or the URL or the directory was unfit
};

// The sending side of a second start, before any toolkit is up: finds the first live window of
// the class (sockets in name order; those of dead processes are removed on the way), raises it
// and hands it the URL's record. Every step together ends by the timeout.
HandOff HandOverUrl(const std::string& windowClass, std::string_view url,
                    const std::string& startupToken, std::chrono::milliseconds timeout);

}  // namespace platform
