#include "platform/RendezvousListener.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/RendezvousDir.h"

namespace platform {
namespace {

using rendezvous::Clock;
using rendezvous::Message;
using rendezvous::MessageReader;
using rendezvous::MessageType;

// Room for a burst of starts while the main loop is busy elsewhere.
constexpr int kBacklog = 64;
// Work done per wake-up, so the rest of the main loop gets its turn in a flood.
constexpr int kEventsPerWake = 64;
constexpr int kAcceptsPerWake = 64;

std::atomic<unsigned> nextSerial{0};

bool Watch(int events, int fd) {
    epoll_event entry{};
    entry.events = EPOLLIN;
    entry.data.fd = fd;
    return epoll_ctl(events, EPOLL_CTL_ADD, fd, &entry) == 0;
}

// A reply is a dozen bytes to a peer that waits for it; one that cannot take them at once is
// not waited for.
bool Reply(int connection, MessageType type, bool result) {
    const char body[] = {result ? '\1' : '\0'};
    const std::vector<char> bytes = rendezvous::EncodeMessage(type, true, body);
    return send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(bytes.size());
}

}  // namespace

std::unique_ptr<RendezvousListener> RendezvousListener::Listen(const std::string& windowClass,
                                                               RendezvousHandler& handler,
                                                               RendezvousLimits limits) {
    const auto directory = RendezvousDirectory();
    if (!directory || !rendezvous::IsValidClassName(windowClass) || limits.maxConnections == 0) {
        return nullptr;
    }
    UniqueFd events(epoll_create1(EPOLL_CLOEXEC));
    UniqueFd timer(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!events || !timer || !Watch(events.Get(), timer.Get())) {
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
    if (listen(socket.Get(), kBacklog) != 0 || !Watch(events.Get(), socket.Get()) ||
        lstat(pending.c_str(), &info) != 0 || rename(pending.c_str(), path.c_str()) != 0) {
        unlink(pending.c_str());
        return nullptr;
    }
    return std::make_unique<RendezvousListener>(
        Key{}, Endpoint{std::move(socket), path, info.st_dev, info.st_ino}, std::move(events),
        std::move(timer), handler, limits);
}

RendezvousListener::RendezvousListener(Key, Endpoint endpoint, UniqueFd events, UniqueFd timer,
                                       RendezvousHandler& handler, RendezvousLimits limits)
    : endpoint_(std::move(endpoint)),
      events_(std::move(events)),
      timer_(std::move(timer)),
      owner_(getpid()),
      handler_(handler),
      limits_(limits) {}

RendezvousListener::~RendezvousListener() {
    // A forked child must not take its parent's socket away, nor anyone a name now theirs.
    struct stat info {};
    if (getpid() == owner_ && lstat(endpoint_.path.c_str(), &info) == 0 &&
        info.st_dev == endpoint_.device && info.st_ino == endpoint_.inode) {
        unlink(endpoint_.path.c_str());
    }
}

void RendezvousListener::OnReadable() {
    epoll_event ready[kEventsPerWake];
    const int count = epoll_wait(events_.Get(), ready, kEventsPerWake, 0);
    bool starts = false;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[i].data.fd;
        if (fd == endpoint_.socket.Get()) {
            starts = true;
        } else if (fd == timer_.Get()) {
            uint64_t expirations = 0;
            [[maybe_unused]] const auto drained = read(fd, &expirations, sizeof expirations);
        } else if (connections_.contains(fd)) {
            Read(fd);
        }
    }
    // Peers already talking are heard before newcomers may push them out.
    if (starts) {
        AcceptWaiting();
    }
    CloseExpired();
    ArmTimer();
}

void RendezvousListener::AcceptWaiting() {
    for (int accepted = 0; accepted < kAcceptsPerWake; ++accepted) {
        UniqueFd connection(
            accept4(endpoint_.socket.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        if (rendezvous::PeerUid(connection.Get()) == getuid()) {
            Add(std::move(connection));
        }
    }
}

void RendezvousListener::Add(UniqueFd connection) {
    if (connections_.size() >= limits_.maxConnections) {
        CloseOldest();
    }
    const int fd = connection.Get();
    if (!Watch(events_.Get(), fd)) {
        return;
    }
    const auto now = Clock::now();
    connections_.emplace(
        fd, Connection{std::move(connection), {}, 0, now, now + limits_.requestDeadline});
}

void RendezvousListener::CloseOldest() {
    const auto oldest = std::min_element(
        connections_.begin(), connections_.end(),
        [](const auto& a, const auto& b) { return a.second.heard < b.second.heard; });
    if (oldest != connections_.end()) {
        Close(oldest->first);
    }
}

// Takes what the peer has sent so far and answers each request that is whole.
void RendezvousListener::Read(int fd) {
    Connection& connection = connections_.at(fd);
    for (;;) {
        const std::span<char> space = connection.reader.Space();
        const ssize_t got = recv(fd, space.data(), space.size(), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (got <= 0) {
            Close(fd);
            return;
        }
        connection.heard = Clock::now();
        switch (connection.reader.Advance(static_cast<std::size_t>(got))) {
            case MessageReader::State::Incomplete:
                break;
            case MessageReader::State::Invalid:
                Close(fd);
                return;
            case MessageReader::State::Complete:
                if (!Answer(connection, connection.reader.Take())) {
                    Close(fd);
                    return;
                }
                connection.deadline = Clock::now() + limits_.requestDeadline;
                break;
        }
    }
}

// Requests must come in the order of MessageType, each at most once; a CopyData ends the
// conversation. Anything else ends it without a reply. False when the conversation is over.
bool RendezvousListener::Answer(Connection& connection, const Message& request) {
    const auto type = static_cast<uint16_t>(request.type);
    if (request.reply || type <= connection.lastRequest) {
        return false;
    }
    connection.lastRequest = type;
    bool result = true;
    switch (request.type) {
        case MessageType::IsIconic:
            result = handler_.IsIconic();
            break;
        case MessageType::ShowWindow:
            handler_.ShowWindow();
            break;
        case MessageType::SetForeground:
            handler_.SetForeground(std::string(request.body.begin(), request.body.end()));
            break;
        case MessageType::CopyData: {
            const auto record = DecodeRecord(request.body);
            if (record) {
                Reply(connection.fd.Get(), request.type, handler_.OnCopyData(*record));
            }
            return false;
        }
    }
    return Reply(connection.fd.Get(), request.type, result);
}

void RendezvousListener::Close(int fd) {
    epoll_ctl(events_.Get(), EPOLL_CTL_DEL, fd, nullptr);
    connections_.erase(fd);
}

void RendezvousListener::CloseExpired() {
    const auto now = Clock::now();
    std::erase_if(connections_, [&](const auto& entry) {
        if (entry.second.deadline > now) {
            return false;
        }
        epoll_ctl(events_.Get(), EPOLL_CTL_DEL, entry.first, nullptr);
        return true;
    });
}

// The timer wakes the main loop at the earliest deadline (the steady clock is the monotonic
// one), and not at all without connections.
void RendezvousListener::ArmTimer() {
    itimerspec when{};
    const auto earliest = std::min_element(
        connections_.begin(), connections_.end(),
        [](const auto& a, const auto& b) { return a.second.deadline < b.second.deadline; });
    if (earliest != connections_.end()) {
        const auto since = earliest->second.deadline.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        when.it_value.tv_sec = seconds.count();
        when.it_value.tv_nsec =
            std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
    }
    timerfd_settime(timer_.Get(), TFD_TIMER_ABSTIME, &when, nullptr);
}

}  // namespace platform
