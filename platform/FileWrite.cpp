/*
 * Loops over short writes, splits off a path's folder and flushes that folder's entries to disk.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/UniqueFd.h"

namespace platform {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A short write leaves a tail: 10 bytes with 4 taken go round again with 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // Cutting at slash 0 would leave an empty string for "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
    const UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        fsync(fd.Get());
    }
}

}  // namespace platform
