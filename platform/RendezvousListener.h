#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousWire.h"
#include "platform/UniqueFd.h"

namespace platform {

// What a second start asks of the running main window, called on the UI thread.
struct RendezvousHandler {
    virtual ~RendezvousHandler() = default;
    virtual bool IsIconic() = 0;
    // Makes a minimised, hidden window visible again, still minimised.
    virtual void ShowWindow() = 0;
    // The token is the launcher's startup-notification id; it may be empty.
    virtual void SetForeground(const std::string& startupToken) = 0;
    virtual bool OnCopyData(const CopyDataRecord& record) = 0;
};

// What a window grants the starts that talk to it, so that idle or flooding peers cost it
// neither time nor descriptors.
struct RendezvousLimits {
    // Past this many open connections the one heard from longest ago is closed.
    std::size_t maxConnections = 32;
    // Each request must arrive whole within this time of the connection or the last reply.
    std::chrono::milliseconds requestDeadline{2000};
};

// A main window's socket in the rendezvous directory, so later starts can find it by class.
// Connections are served without ever waiting on a peer: whatever has arrived is read, a
// request is answered once it is whole, and the main loop gets its turn in between.
class RendezvousListener {
    struct Key {
        explicit Key() = default;
    };
    // The listening socket under its final name, and what marks that file as ours.
    struct Endpoint {
        UniqueFd socket;
        std::string path;
        dev_t device;
        ino_t inode;
    };

  public:
    // Null when the directory is not private to this user or the socket cannot be made.
    static std::unique_ptr<RendezvousListener> Listen(const std::string& windowClass,
                                                      RendezvousHandler& handler,
                                                      RendezvousLimits limits = {});

    RendezvousListener(Key, Endpoint endpoint, UniqueFd events, UniqueFd timer,
                       RendezvousHandler& handler, RendezvousLimits limits);
    RendezvousListener(const RendezvousListener&) = delete;
    RendezvousListener& operator=(const RendezvousListener&) = delete;
    ~RendezvousListener();

    // Becomes readable when a start connects, a peer sends or a deadline passes; the main
    // loop then calls OnReadable, which never blocks.
    int Fd() const { return events_.Get(); }
    void OnReadable();

  private:
    struct Connection {
        UniqueFd fd;
        rendezvous::MessageReader reader;
        uint16_t lastRequest = 0;
        rendezvous::Clock::time_point heard;
        rendezvous::Clock::time_point deadline;
    };

    void AcceptWaiting();
    void Add(UniqueFd connection);
    void CloseOldest();
    void Read(int fd);
    bool Answer(Connection& connection, const rendezvous::Message& request);
    void Close(int fd);
    void CloseExpired();
    void ArmTimer();

    Endpoint endpoint_;
    UniqueFd events_;
    UniqueFd timer_;
    pid_t owner_;
    RendezvousHandler& handler_;
    const RendezvousLimits limits_;
    std::unordered_map<int, Connection> connections_;
};

}  // namespace platform
