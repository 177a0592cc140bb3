/*
 * Frames messages as a fixed header plus a bounded body and moves them over Unix-domain stream
 * sockets. A receiver asks MessageReader for Space, fills it, reports the count to Advance and
 * calls Take once that says Complete. ReceiveMessage runs this cycle against a deadline, and
 * SendAll is its counterpart for outgoing bytes. Both try the socket first and poll only when it
 * would block. BindSocket and ConnectSocket share one way of fitting a path into a socket address.
 */
#include "platform/RendezvousWire.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousBytes.h"
#include "platform/UniqueFd.h"

namespace platform::rendezvous {
namespace {

constexpr char kMagic[4] = {'T', 'b', 'R', 'v'};

// Both ends are inclusive.
struct BodyBounds {
    std::size_t min;
    std::size_t max;
};

// The type is checked before the reply flag, so a reply to an unknown type is refused too. The
// range check also keeps the cast below to named types.
std::optional<BodyBounds> BoundsFor(uint16_t rawType, bool reply) {
    if (rawType < static_cast<uint16_t>(MessageType::IsIconic) ||
        rawType > static_cast<uint16_t>(MessageType::CopyData)) {
        return std::nullopt;
    }
    if (reply) {
        return BodyBounds{1, 1};
    }
    switch (static_cast<MessageType>(rawType)) {
        case MessageType::IsIconic:
        case MessageType::ShowWindow:
            return BodyBounds{0, 0};
        case MessageType::SetForeground:
            return BodyBounds{0, kMaxTokenBytes};
        case MessageType::CopyData:
            return BodyBounds{kRecordHeaderBytes, kRecordHeaderBytes + kMaxRecordBytes};
    }
    return std::nullopt;
}

// Waits for the socket to be ready; false once the deadline has passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that 0.3 ms left still polls for 1 ms instead of counting as passed.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        // The cap keeps the value within an int. A longer wait takes several rounds: with 90 s
        // left, poll runs for up to 60 s, then for the rest.
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Reads errno, so it must directly follow the failed call. An interrupted call counts as well: the
// caller polls and then tries again.
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

}  // namespace

std::span<char> MessageReader::Space() {
    if (state_ != State::Incomplete) {
        return {};
    }
    if (!message_) {
        return std::span<char>(header_).subspan(headerFilled_);
    }
    return std::span<char>(message_->body).subspan(bodyFilled_);
}

// A count larger than Space offered, or a call after Complete, turns the reader Invalid, and it
// stays so.
MessageReader::State MessageReader::Advance(std::size_t count) {
    if (state_ != State::Incomplete || count > Space().size()) {
        state_ = State::Invalid;
        return state_;
    }
    if (!message_) {
        headerFilled_ += count;
        if (headerFilled_ < kMessageHeaderBytes) {
            return state_;
        }
        const auto header = DecodeMessageHeader(header_);
        if (!header) {
            state_ = State::Invalid;
            return state_;
        }
        // The body gets its full size here, which is within bounds because DecodeMessageHeader has
        // checked the length. With length 0, as for ShowWindow, the comparison below is 0 == 0 and
        // the message completes with its header.
        message_ = Message{header->type, header->reply, std::vector<char>(header->length)};
    } else {
        bodyFilled_ += count;
    }
    if (bodyFilled_ == message_->body.size()) {
        state_ = State::Complete;
    }
    return state_;
}

// Only valid after Complete, since message_ is dereferenced unchecked. The message is moved out
// before the reset, which would discard it.
Message MessageReader::Take() {
    Message message = std::move(*message_);
    *this = MessageReader();
    return message;
}

std::vector<char> EncodeMessage(MessageType type, bool reply, std::span<const char> body) {
    std::vector<char> bytes(std::begin(kMagic), std::end(kMagic));
    bytes.reserve(kMessageHeaderBytes + body.size());
    AppendLe16(bytes, kProtocolVersion);
    // A reply to CopyData is 4 | 0x8000, so 0x8004 goes out.
    AppendLe16(bytes,
               static_cast<uint16_t>(static_cast<uint16_t>(type) | (reply ? kReplyFlag : 0)));
    AppendLe32(bytes, static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::optional<MessageHeader> DecodeMessageHeader(std::span<const char> bytes) {
    // The size is compared first, so the magic and the fixed offsets 4, 6 and 8 are read within
    // the span.
    if (bytes.size() != kMessageHeaderBytes ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()) ||
        ReadLe16(bytes, 4) != kProtocolVersion) {
        return std::nullopt;
    }
    const uint16_t typeField = ReadLe16(bytes, 6);
    const bool reply = (typeField & kReplyFlag) != 0;
    const uint16_t rawType = typeField & ~kReplyFlag;
    const uint32_t length = ReadLe32(bytes, 8);
    const auto bounds = BoundsFor(rawType, reply);
    if (!bounds || length < bounds->min || length > bounds->max) {
        return std::nullopt;
    }
    return MessageHeader{static_cast<MessageType>(rawType), reply, length};
}

// The socket may take only part of the bytes, so the loop goes on with the remainder. The deadline
// is looked at only when the socket would block. MSG_NOSIGNAL turns a vanished peer into an error
// instead of a SIGPIPE.
bool SendAll(int fd, std::span<const char> bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        } else if (sent < 0 && WouldBlock()) {
            if (!WaitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool SendMessage(int fd, const Message& message, Clock::time_point deadline) {
    return SendAll(fd, EncodeMessage(message.type, message.reply, message.body), deadline);
}

std::optional<Message> ReceiveMessage(int fd, Clock::time_point deadline) {
    MessageReader reader;
    for (;;) {
        // Not empty while the message is incomplete, so a recv of 0 does mean end of stream. Bytes
        // of a following message stay in the socket, as Space ends where this message does.
        const std::span<char> space = reader.Space();
        const ssize_t got = recv(fd, space.data(), space.size(), 0);
        if (got > 0) {
            switch (reader.Advance(static_cast<std::size_t>(got))) {
                case MessageReader::State::Complete:
                    return reader.Take();
                case MessageReader::State::Invalid:
                    return std::nullopt;
                case MessageReader::State::Incomplete:
                    break;
            }
        } else if (got < 0 && WouldBlock()) {
            if (!WaitFor(fd, POLLIN, deadline)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
}

std::optional<uid_t> PeerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

namespace {

// The strict size comparisons leave room for the terminating zero, which the zeroed address
// supplies. A path that is too long becomes "/proc/self/fd/7/name.sock", where 7 is the open
// directory.
template <typename Call>
bool WithAddress(const std::string& path, Call call) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() < sizeof address.sun_path) {
        path.copy(address.sun_path, path.size());
        return call(address);
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Must stay open until the call returns, because the short path resolves through this
    // descriptor.
    const UniqueFd directory(open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        return false;
    }
    const std::string shortPath =
        "/proc/self/fd/" + std::to_string(directory.Get()) + path.substr(slash);
    if (shortPath.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    shortPath.copy(address.sun_path, shortPath.size());
    return call(address);
}

}  // namespace

bool BindSocket(int fd, const std::string& path) {
    return WithAddress(path, [fd](const sockaddr_un& address) {
        return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    });
}

bool ConnectSocket(int fd, const std::string& path) {
    return WithAddress(path, [fd](const sockaddr_un& address) {
        return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    });
}

}  // namespace platform::rendezvous
