#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/Permission.h"

namespace browser {

struct RememberedAnswer {
    std::string origin;
    PermissionKind kind = PermissionKind::Geolocation;
    bool allow = false;
};

// The answers the user asked to be remembered, per site and kind. Every change is written
// whole and atomically; a file that cannot be read counts as holding none.
class PermissionStore {
  public:
    // Reads the answers kept at path; an empty path keeps them in memory only.
    explicit PermissionStore(std::string path);

    // Where the program keeps them, under the user's data folder.
    static std::string DefaultPath();

    std::optional<bool> Find(const std::string& origin, PermissionKind kind) const;
    // False when the answer could not be written; it still holds for this run.
    bool Remember(const std::string& origin, PermissionKind kind, bool allow);
    bool Forget(const std::string& origin, PermissionKind kind);
    // In the order they were given.
    const std::vector<RememberedAnswer>& Answers() const { return answers; }

  private:
    bool Write() const;

    std::string path;
    std::vector<RememberedAnswer> answers;
};

}  // namespace browser
