#pragma once

#include <string>

#include "platform/UniqueFd.h"

namespace platform {

// Opens a path with open(2)'s flags (O_CLOEXEC is always added), however long it is: a path
// the kernel refuses as too long (PATH_MAX) is walked a folder at a time with openat, as a walk
// down the tree reaches it. Links are followed on the way as a lookup follows them.
UniqueFd OpenPath(const std::string& path, int flags);

}  // namespace platform
