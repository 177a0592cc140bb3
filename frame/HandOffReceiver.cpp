#include "frame/HandOffReceiver.h"

#include <wx/evtloop.h>

#include "platform/RendezvousStart.h"

HandOffReceiver::HandOffReceiver(const std::string& windowClass,
                                 platform::RendezvousHandler& handler)
    : listener(platform::RendezvousListener::Listen(windowClass, handler)) {
    if (listener != nullptr) {
        source.reset(wxEventLoopBase::AddSourceForFD(listener->Fd(), this, wxEVENT_SOURCE_INPUT));
    }
    // Starts that waited for this window to be findable go on, and find it if it listens.
    platform::launch::ReleaseStartLock();
}

HandOffReceiver::~HandOffReceiver() {
    // The watch goes before the socket it watches.
    source.reset();
    listener.reset();
}

void HandOffReceiver::OnReadWaiting() {
    listener->OnReadable();
}
