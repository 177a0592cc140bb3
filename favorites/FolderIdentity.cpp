#include "favorites/FolderIdentity.h"

#include <sys/stat.h>

namespace favorites {

std::optional<FolderId> IdentifyFolder(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FolderId{info.st_dev, info.st_ino};
}

}  // namespace favorites
