#include "platform/RendezvousListener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/RendezvousDir.h"
#include "platform/RendezvousWire.h"

namespace platform {
namespace {

using rendezvous::Clock;
using rendezvous::Message;
using rendezvous::MessageType;
using rendezvous::UniqueFd;

// A peer that stalls holds up the UI thread no longer than this per message.
constexpr auto kMessageTimeout = std::chrono::seconds(2);
// Further connections wait for the next wake-up, so the UI gets its turn.
constexpr int kConnectionsPerWake = 16;
constexpr int kBacklog = 16;

std::atomic<unsigned> nextSerial{0};

bool Reply(int connection, MessageType type, bool result) {
    const Message reply{type, true, {result ? '\1' : '\0'}};
    return rendezvous::SendMessage(connection, reply, Clock::now() + kMessageTimeout);
}

}  // namespace

std::unique_ptr<RendezvousListener> RendezvousListener::Listen(const std::string& windowClass,
                                                               RendezvousHandler& handler) {
    const auto directory = RendezvousDirectory();
    if (!directory || !rendezvous::IsValidClassName(windowClass)) {
        return nullptr;
    }
    const std::string name = rendezvous::SocketName(windowClass, getpid(), nextSerial++);
    const std::string path = *directory + "/" + name;
    // Bound and listening under a name no lookup matches, then renamed into place: a start
    // never sees the socket before it accepts, so never takes it for a dead one.
    const std::string pending = *directory + "/." + name + ".new";
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A leftover of ours can only be from an earlier process that had our pid.
    unlink(pending.c_str());
    if (!socket || !rendezvous::BindSocket(socket.Get(), pending)) {
        return nullptr;
    }
    struct stat info {};
    if (listen(socket.Get(), kBacklog) != 0 || lstat(pending.c_str(), &info) != 0 ||
        rename(pending.c_str(), path.c_str()) != 0) {
        unlink(pending.c_str());
        return nullptr;
    }
    return std::make_unique<RendezvousListener>(Key{}, std::move(socket), path, info.st_dev,
                                                info.st_ino, handler);
}

RendezvousListener::RendezvousListener(Key, UniqueFd socket, std::string path, dev_t device,
                                       ino_t inode, RendezvousHandler& handler)
    : socket_(std::move(socket)),
      path_(std::move(path)),
      device_(device),
      inode_(inode),
      owner_(getpid()),
      handler_(handler) {}

RendezvousListener::~RendezvousListener() {
    // A forked child must not take its parent's socket away, nor anyone a name now theirs.
    struct stat info {};
    if (getpid() == owner_ && lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
        unlink(path_.c_str());
    }
}

void RendezvousListener::OnReadable() {
    for (int accepted = 0; accepted < kConnectionsPerWake; ++accepted) {
        const UniqueFd connection(
            accept4(socket_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        if (rendezvous::PeerUid(connection.Get()) == getuid()) {
            Serve(connection.Get());
        }
    }
}

// Requests must come in the order of MessageType, each at most once; a CopyData ends the
// conversation. Anything else ends it without a reply.
void RendezvousListener::Serve(int connection) {
    uint16_t last = 0;
    for (;;) {
        const auto request = rendezvous::ReceiveMessage(connection, Clock::now() + kMessageTimeout);
        if (!request || request->reply || static_cast<uint16_t>(request->type) <= last) {
            return;
        }
        last = static_cast<uint16_t>(request->type);
        bool result = true;
        switch (request->type) {
            case MessageType::IsIconic:
                result = handler_.IsIconic();
                break;
            case MessageType::ShowWindow:
                handler_.ShowWindow();
                break;
            case MessageType::SetForeground:
                handler_.SetForeground(std::string(request->body.begin(), request->body.end()));
                break;
            case MessageType::CopyData: {
                const auto record = DecodeRecord(request->body);
                if (record) {
                    Reply(connection, request->type, handler_.OnCopyData(*record));
                }
                return;
            }
        }
        if (!Reply(connection, request->type, result)) {
            return;
        }
    }
}

}  // namespace platform
