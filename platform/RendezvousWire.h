#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::rendezvous {

// One connection carries at most one of each request, in this order; a reply echoes its
// request's type with kReplyFlag set and carries the handler's result in one byte.
enum class MessageType : uint16_t {
    IsIconic = 1,
    ShowWindow = 2,
    SetForeground = 3,  // body: the launcher's startup token
    CopyData = 4,       // body: an encoded record
};

inline constexpr uint16_t kReplyFlag = 0x8000;
inline constexpr uint16_t kProtocolVersion = 1;
// Magic "TbRv", version, type (16 bits each), body length (32 bits).
inline constexpr std::size_t kMessageHeaderBytes = 12;
inline constexpr std::size_t kMaxTokenBytes = 4096;

struct MessageHeader {
    MessageType type;
    bool reply;
    uint32_t length;
};

struct Message {
    MessageType type;
    bool reply;
    std::vector<char> body;
};

using Clock = std::chrono::steady_clock;

// Gathers one message from bytes that arrive in pieces, as a non-blocking socket gives them:
// the header first, whose bound is checked before any of its body is taken.
class MessageReader {
  public:
    enum class State { Incomplete, Complete, Invalid };

    // Where the next bytes go: never more than the message still needs, empty once it is
    // complete or invalid.
    std::span<char> Space();
    // Counts bytes written at the start of Space().
    State Advance(std::size_t count);
    // The message once Advance said Complete; the reader then starts on the next one.
    Message Take();

  private:
    std::array<char, kMessageHeaderBytes> header_{};
    std::size_t headerFilled_ = 0;
    std::optional<Message> message_;
    std::size_t bodyFilled_ = 0;
    State state_ = State::Incomplete;
};

std::vector<char> EncodeMessage(MessageType type, bool reply, std::span<const char> body);

// Null unless the bytes are a header of ours whose body length is within its type's bound.
std::optional<MessageHeader> DecodeMessageHeader(std::span<const char> bytes);

// Both wait on a non-blocking socket no later than the deadline; null or false on timeout,
// error or end of stream.
bool SendAll(int fd, std::span<const char> bytes, Clock::time_point deadline);
bool SendMessage(int fd, const Message& message, Clock::time_point deadline);
// The body is read only after its length has passed the header's bound.
std::optional<Message> ReceiveMessage(int fd, Clock::time_point deadline);

// The user id of the process at the other end of a Unix-domain socket.
std::optional<uid_t> PeerUid(int fd);

// Binds or connects the socket to the Unix-domain address at path. A path longer than an
// address holds is reached through a descriptor of its directory instead, so a deep runtime
// directory still works. True when the call succeeded; errno tells why not.
bool BindSocket(int fd, const std::string& path);
bool ConnectSocket(int fd, const std::string& path);

}  // namespace platform::rendezvous
