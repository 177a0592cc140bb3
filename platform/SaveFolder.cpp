/*
 * Keeps one stored setting, the folder of the last save, which both lookups test against the disk
 * before use and replace with a default when it fails.
 */
#include "platform/SaveFolder.h"

#include <sys/stat.h>

#include "platform/ProfileStore.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

constexpr const char* kLastSaveDir = "LastSaveDir";

bool IsFolder(const std::string& path) {
    struct stat info {};
    // An empty or relative value fails here before stat is asked.
    return path.starts_with('/') && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string SaveDialogFolder(const ProfileStore& store) {
    if (std::string last = store.GetProfileString("", kLastSaveDir, ""); IsFolder(last)) {
        return last;
    }
    return DownloadDir();
}

std::string PrintFileFolder(const ProfileStore& store) {
    if (std::string last = store.GetProfileString("", kLastSaveDir, ""); IsFolder(last)) {
        return last;
    }
    return DocumentsDir();
}

void RememberSaveFolder(ProfileStore& store, const std::string& chosenPath) {
    const auto slash = chosenPath.rfind('/');
    if (!chosenPath.starts_with('/') || slash == std::string::npos) {
        return;
    }
    // For "/a.txt" the slash is at 0 and "/" is stored; "/home/u/a.txt" stores "/home/u".
    store.WriteProfileString("", kLastSaveDir, slash == 0 ? "/" : chosenPath.substr(0, slash));
}

}  // namespace platform
