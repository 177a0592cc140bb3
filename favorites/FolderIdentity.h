#pragma once

#include <sys/types.h>

#include <compare>
#include <optional>
#include <string>

namespace favorites {

// What makes a folder the same folder however it is reached (a symbolic-link loop, a bind
// mount), so that a walk visits it once.
struct FolderId {
    dev_t dev;
    ino_t ino;
    auto operator<=>(const FolderId&) const = default;
};

// The identity of the folder at path, following symbolic links; nothing when it cannot be
// looked at.
std::optional<FolderId> IdentifyFolder(const std::string& path);

}  // namespace favorites
