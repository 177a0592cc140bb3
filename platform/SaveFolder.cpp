#include "platform/SaveFolder.h"

#include <sys/stat.h>

#include "platform/ProfileStore.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

constexpr const char* kLastSaveDir = "LastSaveDir";
constexpr const char* kLastOpenDir = "LastOpenDir";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return path.starts_with('/') && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void RememberFolderOf(ProfileStore& store, const char* key, const std::string& chosenPath) {
    const auto slash = chosenPath.rfind('/');
    if (!chosenPath.starts_with('/') || slash == std::string::npos) {
        return;
    }
    store.WriteProfileString("", key, slash == 0 ? "/" : chosenPath.substr(0, slash));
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
    RememberFolderOf(store, kLastSaveDir, chosenPath);
}

std::string OpenDialogFolder(const ProfileStore& store) {
    if (std::string last = store.GetProfileString("", kLastOpenDir, ""); IsFolder(last)) {
        return last;
    }
    return HomeDir();
}

void RememberOpenFolder(ProfileStore& store, const std::string& chosenPath) {
    RememberFolderOf(store, kLastOpenDir, chosenPath);
}

}  // namespace platform
