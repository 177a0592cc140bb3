#pragma once

#include <wx/evtloopsrc.h>

#include <memory>
#include <string>

#include "platform/RendezvousListener.h"

// Keeps a window findable by later starts: its rendezvous socket, watched by the main loop.
class HandOffReceiver : private wxEventLoopSourceHandler {
  public:
    // Without a usable rendezvous directory the window simply cannot be found.
    HandOffReceiver(const std::string& windowClass, platform::RendezvousHandler& handler);
    ~HandOffReceiver() override;

    bool IsListening() const { return listener != nullptr; }

  private:
    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    std::unique_ptr<platform::RendezvousListener> listener;
    std::unique_ptr<wxEventLoopSource> source;
};
