#pragma once

#include <string>

namespace favorites {

// Moves a file or folder to the desktop's trash, from where the user can restore it; true when
// it went. Nothing is ever deleted outright.
bool MoveToTrash(const std::string& path);

}  // namespace favorites
