/*
 * Identifies a folder by the device and inode numbers of what its path leads to, so that different
 * paths to it compare equal.
 */
#include "favorites/FolderIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/PathOpen.h"

namespace favorites {

std::optional<FolderId> IdentifyFolder(const std::string& path) {
    const platform::UniqueFd folder = platform::OpenPath(path, O_PATH);
    struct stat info {};
    if (!folder || fstat(folder.Get(), &info) != 0) {
        return std::nullopt;
    }
    return FolderId{info.st_dev, info.st_ino};
}

}  // namespace favorites
