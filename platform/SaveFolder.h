#pragma once

#include <string>

namespace platform {

class ProfileStore;

// Where the save dialogs (a page's "另存为", a download's) open: the folder the user last saved
// into, while it is still a folder, else the user's download folder. Both dialogs share it, as
// a person who just put one file somewhere looks for the next in the same place.
std::string SaveDialogFolder(const ProfileStore& store);

// Where printing to a file proposes to put it: the folder the user last saved into, while it
// is still a folder, else the user's documents folder; never the program's working folder.
std::string PrintFileFolder(const ProfileStore& store);

// Remembers the folder of a file the user chose to save to; it reaches the settings file with
// the store's next Flush.
void RememberSaveFolder(ProfileStore& store, const std::string& chosenPath);

}  // namespace platform
