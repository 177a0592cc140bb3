#include "platform/Rendezvous.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "platform/RendezvousDir.h"
#include "platform/UniqueFd.h"
#include "platform/RendezvousWire.h"

namespace platform {
namespace {

using rendezvous::Clock;
using rendezvous::Message;
using rendezvous::MessageType;
using rendezvous::SocketEntry;

enum class Reach { Connected, Stale, Busy, Unusable };

bool ProcessExists(pid_t pid) {
    return kill(pid, 0) == 0 || errno == EPERM;
}

Reach ConnectTo(const std::string& path, UniqueFd& connection) {
    connection.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!connection) {
        return Reach::Unusable;
    }
    if (!rendezvous::ConnectSocket(connection.Get(), path)) {
        switch (errno) {
            case ECONNREFUSED:
            case ENOENT:
                return Reach::Stale;
            case EAGAIN:
                // Its queue is full: the window is there but not taking calls.
                return Reach::Busy;
            default:
                return Reach::Unusable;
        }
    }
    return rendezvous::PeerUid(connection.Get()) == getuid() ? Reach::Connected : Reach::Unusable;
}

// A full queue is a window busy for a moment, or a flood of other peers it is shedding: try
// again until the deadline rather than take it for a window that will not answer.
Reach ConnectWithin(const std::string& path, UniqueFd& connection, Clock::time_point deadline) {
    for (;;) {
        const Reach reach = ConnectTo(path, connection);
        if (reach != Reach::Busy || Clock::now() >= deadline) {
            return reach;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The handler's result for one request, or null when the window did not answer in time.
std::optional<bool> Ask(int connection, MessageType type, std::span<const char> body,
                        Clock::time_point deadline) {
    const Message request{type, false, std::vector<char>(body.begin(), body.end())};
    if (!rendezvous::SendMessage(connection, request, deadline)) {
        return std::nullopt;
    }
    const auto reply = rendezvous::ReceiveMessage(connection, deadline);
    if (!reply || !reply->reply || reply->type != type) {
        return std::nullopt;
    }
    return reply->body[0] != '\0';
}

HandOff Converse(int connection, const CopyDataRecord& record, const std::string& startupToken,
                 Clock::time_point deadline) {
    const auto iconic = Ask(connection, MessageType::IsIconic, {}, deadline);
    if (!iconic || (*iconic && !Ask(connection, MessageType::ShowWindow, {}, deadline)) ||
        !Ask(connection, MessageType::SetForeground, startupToken, deadline)) {
        return HandOff::Failed;
    }
    const auto accepted = Ask(connection, MessageType::CopyData, EncodeRecord(record), deadline);
    return accepted.value_or(false) ? HandOff::HandedOver : HandOff::Failed;
}

}  // namespace

HandOff HandOverUrl(const std::string& windowClass, std::string_view url,
                    const std::string& startupToken, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const auto record = MakeUrlRecord(url);
    if (!record || startupToken.size() > rendezvous::kMaxTokenBytes ||
        !rendezvous::IsValidClassName(windowClass)) {
        return HandOff::Failed;
    }
    const auto directory = RendezvousDirectory();
    if (!directory) {
        return HandOff::Failed;
    }
    for (const SocketEntry& entry : rendezvous::ListSockets(*directory, windowClass)) {
        if (!ProcessExists(entry.pid)) {
            rendezvous::RemoveStaleSocket(*directory, entry);
            continue;
        }
        UniqueFd connection;
        switch (ConnectWithin(*directory + "/" + entry.name, connection, deadline)) {
            case Reach::Connected:
                return Converse(connection.Get(), *record, startupToken, deadline);
            case Reach::Stale:
                rendezvous::RemoveStaleSocket(*directory, entry);
                break;
            case Reach::Busy:
                return HandOff::Failed;
            case Reach::Unusable:
                break;
        }
    }
    return HandOff::NoWindow;
}

}  // namespace platform
