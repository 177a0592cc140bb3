#pragma once

#include <string>
#include <vector>

#include "browser/DownloadTarget.h"

namespace browser {

// The part files of running downloads, each noted with the process that made it. A run that
// ends without finishing its downloads (killed, say) leaves its part files behind; the next
// start removes those and nothing else: a file is removed only while it is still the very
// file the noted process made, so another program's ".part" files are never touched.
class PartNotes {
  public:
    // dir: where the notes are kept, one small file per part file.
    explicit PartNotes(std::string dir = DefaultDir());

    // $XDG_DATA_HOME/Zentrop/Tabrino/downloads
    static std::string DefaultDir();

    // Notes a part file this process has just made; returns the note's path, empty when it
    // could not be written (the download goes on without it).
    std::string Note(const std::string& partPath, DownloadTarget::FileId id) const;
    // The part file is gone or became the download's file: its note goes.
    static void Forget(const std::string& notePath);

    // Removes what runs that have ended left: every noted part file still as its run made
    // it, with the files named after it plus one of companions (what the engine writes beside
    // it), and then their notes. Notes of running processes stay. Returns the part files
    // removed.
    std::vector<std::string> RemoveLeftovers(const std::vector<std::string>& companions) const;

  private:
    std::string dir;
};

}  // namespace browser
