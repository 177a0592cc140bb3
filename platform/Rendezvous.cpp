#include "platform/Rendezvous.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/RendezvousDir.h"
#include "platform/RendezvousWire.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

using rendezvous::Clock;
using rendezvous::Message;
using rendezvous::MessageType;
using rendezvous::SocketEntry;

enum class Reach { Connected, Stale, Busy, Unusable };

// How one try at the windows went.
enum class Attempt { HandedOver, NoWindow, Refused, Again };

constexpr auto kFirstPause = std::chrono::milliseconds(5);
constexpr auto kLongestPause = std::chrono::milliseconds(100);

bool ProcessExists(pid_t pid) {
    return kill(pid, 0) == 0 || errno == EPERM;
}

Reach ReachOf(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ENOENT:
            return Reach::Stale;
        case EAGAIN:
            // Its queue is full: the window is there but not taking calls yet.
            return Reach::Busy;
        default:
            return Reach::Unusable;
    }
}

// A connection whose queue is full waits in the kernel until the window takes one in or the
// deadline passes, rather than trying again and again; it is non-blocking once made.
Reach ConnectTo(const std::string& path, UniqueFd& connection, Clock::time_point deadline) {
    connection.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection) {
        return Reach::Unusable;
    }
    const auto left = std::max<Clock::duration>(deadline - Clock::now(), {});
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timeval wait{
        static_cast<time_t>(seconds.count()),
        static_cast<suseconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(left - seconds).count())};
    // A zero wait would mean no bound at all.
    const timeval atLeast = wait.tv_sec == 0 && wait.tv_usec == 0 ? timeval{0, 1} : wait;
    if (setsockopt(connection.Get(), SOL_SOCKET, SO_SNDTIMEO, &atLeast, sizeof atLeast) != 0) {
        return Reach::Unusable;
    }
    int error = 0;
    do {
        error = rendezvous::ConnectSocket(connection.Get(), path) ? 0 : errno;
    } while (error == EINTR && Clock::now() < deadline);
    if (error != 0) {
        return ReachOf(error);
    }
    const int flags = fcntl(connection.Get(), F_GETFL);
    if (flags < 0 || fcntl(connection.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return Reach::Unusable;
    }
    return rendezvous::PeerUid(connection.Get()) == getuid() ? Reach::Connected : Reach::Unusable;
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

// Without an answer the window may have dropped the connection to make room, or be going
// away; either way it is asked again, and once gone it is not found again.
Attempt Converse(int connection, const CopyDataRecord& record, const std::string& startupToken,
                 Clock::time_point deadline) {
    const auto iconic = Ask(connection, MessageType::IsIconic, {}, deadline);
    if (!iconic || (*iconic && !Ask(connection, MessageType::ShowWindow, {}, deadline)) ||
        !Ask(connection, MessageType::SetForeground, startupToken, deadline)) {
        return Attempt::Again;
    }
    const auto accepted = Ask(connection, MessageType::CopyData, EncodeRecord(record), deadline);
    if (!accepted) {
        return Attempt::Again;
    }
    return *accepted ? Attempt::HandedOver : Attempt::Refused;
}

// The first live window of the class, tried once; stale entries go on the way.
Attempt TryWindows(const std::string& directory, const std::string& windowClass,
                   const std::optional<CopyDataRecord>& record, const std::string& startupToken,
                   Clock::time_point deadline) {
    for (const SocketEntry& entry : rendezvous::ListSockets(directory, windowClass)) {
        if (!ProcessExists(entry.pid)) {
            rendezvous::RemoveStaleSocket(directory, entry);
            continue;
        }
        if (!record) {
            // A window is there, and no record can carry the URL to it.
            return Attempt::Refused;
        }
        UniqueFd connection;
        switch (ConnectTo(directory + "/" + entry.name, connection, deadline)) {
            case Reach::Connected:
                return Converse(connection.Get(), *record, startupToken, deadline);
            case Reach::Stale:
                rendezvous::RemoveStaleSocket(directory, entry);
                break;
            case Reach::Busy:
                return Attempt::Again;
            case Reach::Unusable:
                break;
        }
    }
    return Attempt::NoWindow;
}

}  // namespace

HandOff HandOverUrl(const std::string& windowClass, std::string_view url,
                    const std::string& startupToken, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (!rendezvous::IsValidClassName(windowClass)) {
        return HandOff::Refused;
    }
    // Without a private directory no window can be found, and none can listen.
    const auto directory = RendezvousDirectory();
    if (!directory) {
        return HandOff::NoWindow;
    }
    const auto record = MakeUrlRecord(url);
    const std::string token =
        startupToken.size() <= rendezvous::kMaxTokenBytes ? startupToken : std::string();
    Clock::duration pause = kFirstPause;
    for (;;) {
        switch (TryWindows(*directory, windowClass, record, token, deadline)) {
            case Attempt::HandedOver:
                return HandOff::HandedOver;
            case Attempt::NoWindow:
                return HandOff::NoWindow;
            case Attempt::Refused:
                return HandOff::Refused;
            case Attempt::Again:
                break;
        }
        if (Clock::now() >= deadline) {
            return HandOff::NoAnswer;
        }
        std::this_thread::sleep_for(std::min(pause, deadline - Clock::now()));
        pause = std::min<Clock::duration>(pause * 2, kLongestPause);
    }
}

bool WindowRunning(const std::string& windowClass) {
    const auto directory = RendezvousDirectory();
    if (!directory || !rendezvous::IsValidClassName(windowClass)) {
        return false;
    }
    for (const SocketEntry& entry : rendezvous::ListSockets(*directory, windowClass)) {
        if (!ProcessExists(entry.pid)) {
            rendezvous::RemoveStaleSocket(*directory, entry);
            continue;
        }
        // Made and dropped at once: the window takes it for a start that had nothing to say.
        UniqueFd connection;
        switch (ConnectTo(*directory + "/" + entry.name, connection, Clock::now())) {
            case Reach::Connected:
            case Reach::Busy:
                return true;
            case Reach::Stale:
                rendezvous::RemoveStaleSocket(*directory, entry);
                break;
            case Reach::Unusable:
                break;
        }
    }
    return false;
}

}  // namespace platform
