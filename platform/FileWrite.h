#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes all of bytes to fd, going on after interruptions; false on any failure.
bool WriteAll(int fd, std::string_view bytes);
// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);
// Makes a rename in the folder durable.
void SyncDirectory(const std::string& dir);

}  // namespace platform
