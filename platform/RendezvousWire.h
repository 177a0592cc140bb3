#pragma once

#include <sys/types.h>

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

std::vector<char> EncodeMessage(MessageType type, bool reply, std::span<const char> body);

// Null unless the bytes are a header of ours whose body length is within its type's bound.
std::optional<MessageHeader> DecodeMessageHeader(std::span<const char> bytes);

// Both wait on a non-blocking socket no later than the deadline; false on timeout, error or
// end of stream.
bool SendAll(int fd, std::span<const char> bytes, Clock::time_point deadline);
bool ReceiveExactly(int fd, std::span<char> out, Clock::time_point deadline);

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
