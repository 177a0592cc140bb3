#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousFd.h"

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

// A main window's socket in the rendezvous directory, so later starts can find it by class.
class RendezvousListener {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Null when the directory is not private to this user or the socket cannot be made.
    static std::unique_ptr<RendezvousListener> Listen(const std::string& windowClass,
                                                      RendezvousHandler& handler);

    RendezvousListener(Key, rendezvous::UniqueFd socket, std::string path, dev_t device,
                       ino_t inode, RendezvousHandler& handler);
    RendezvousListener(const RendezvousListener&) = delete;
    RendezvousListener& operator=(const RendezvousListener&) = delete;
    ~RendezvousListener();

    // Becomes readable when a start is waiting; the main loop then calls OnReadable.
    int Fd() const { return socket_.Get(); }
    // Serves each waiting connection to its end, a couple of seconds at most per message.
    void OnReadable();

  private:
    void Serve(int connection);

    rendezvous::UniqueFd socket_;
    std::string path_;
    dev_t device_;
    ino_t inode_;
    pid_t owner_;
    RendezvousHandler& handler_;
};

}  // namespace platform
