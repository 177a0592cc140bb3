/*
 * Opens short paths in one call and walks longer ones, each openat starting from the folder
 * before.
 */
#include "platform/PathOpen.h"

#include <fcntl.h>
#include <limits.h>

#include <string_view>

namespace platform {

UniqueFd OpenPath(const std::string& path, int flags) {
    flags |= O_CLOEXEC;
    // PATH_MAX counts the closing null, so an equal length is already too long.
    if (path.size() < PATH_MAX) {
        return UniqueFd(open(path.c_str(), flags));
    }
    UniqueFd folder(open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string_view rest = path;
    while (folder) {
        const std::size_t start = rest.find_first_not_of('/');
        if (start == std::string_view::npos) {
            return UniqueFd(openat(folder.Get(), ".", flags));
        }
        rest.remove_prefix(start);
        const std::size_t end = rest.find('/');
        const std::string name(rest.substr(0, end));
        if (end == std::string_view::npos || rest.find_first_not_of('/', end) == rest.npos) {
            return UniqueFd(openat(folder.Get(), name.c_str(), flags));
        }
        // O_PATH asks only search permission of the folders passed through, not read.
        folder = UniqueFd(openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        rest.remove_prefix(end);
    }
    // Reached only when a folder failed to open.
    return folder;
}

}  // namespace platform
