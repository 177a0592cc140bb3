#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The per-user directory where running windows keep their sockets: $XDG_RUNTIME_DIR/tabrino
// when that is usable, else tabrino/run in the user's cache directory. Created 0700 when
// missing and checked on every call; null when it is not a private directory of this user, or
// a directory above it could be rearranged by others; what is there is then left untouched.
std::optional<std::string> RendezvousDirectory();

}  // namespace platform

namespace platform::rendezvous {

// Class names become part of file names: letters, digits and '_' only.
bool IsValidClassName(std::string_view windowClass);

// "<class>-<pid>-<serial>.sock"
std::string SocketName(std::string_view windowClass, pid_t pid, unsigned serial);
std::optional<pid_t> PidFromSocketName(std::string_view windowClass, std::string_view name);

struct SocketEntry {
    std::string name;
    pid_t pid;
    dev_t device;
    ino_t inode;
};

// The sockets of one class in a directory, sorted by name.
std::vector<SocketEntry> ListSockets(const std::string& directory, std::string_view windowClass);

// Unlinks the entry unless its name has meanwhile been taken by another file.
void RemoveStaleSocket(const std::string& directory, const SocketEntry& entry);

}  // namespace platform::rendezvous
