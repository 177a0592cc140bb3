#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxFileConfig;

namespace platform {

// The program's persistent settings: one file of groups and values, read whole when the store
// is made and written whole, atomically, by Flush. Section "" is the application's own key;
// any other section is a group under it. A missing, unreadable or malformed file, value or
// section gives the caller's default and nothing is reported; a group or value written twice
// reads as the later one. Making a store removes temporary files that a writer killed
// mid-write left beside the file.
class ProfileStore {
  public:
    explicit ProfileStore(std::string path);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // $XDG_CONFIG_HOME/Zentrop/Tabrino.conf, ~/.config when the variable is unset.
    static std::string DefaultPath();
    const std::string& Path() const { return path_; }

    // A value that is not a decimal number within 32 bits gives the default.
    int GetProfileInt(const std::string& section, const std::string& value, int defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& value,
                                 const std::string& defaultValue) const;

    // Changes are seen by later reads at once and reach the file at the next Flush. False for
    // a name the file cannot hold (empty, not UTF-8, or containing '/') or text not in UTF-8.
    bool WriteProfileInt(const std::string& section, const std::string& value, int number);
    bool WriteProfileString(const std::string& section, const std::string& value,
                            const std::string& text);
    // True when the section existed and is now gone with everything in it.
    bool DeleteSection(const std::string& section);

    // Writes this run's changes over what the file holds now, so values another running
    // instance wrote meanwhile survive unless this one changed them too. The file is replaced
    // whole through a temporary file in the same directory; its directory is made (0700) when
    // missing. A link in the file's place is itself replaced, never written through. A file
    // that could not be read whole (too large, no access, unreadable lines) is kept first as
    // "<path>.bad-<time>"; when that fails, or the path is a directory or device, nothing is
    // written. True when there was nothing to write or the file was replaced.
    bool Flush();

  private:
    using Change = std::function<bool(wxFileConfig&)>;
    bool Apply(Change change);

    std::string path_;
    std::unique_ptr<wxFileConfig> config_;
    std::vector<Change> pending_;
};

// The store of this process at the default path, made on first use.
ProfileStore& Profile();
// Makes Profile() a fresh store over another file.
void SetProfilePathForTesting(const std::string& path);

// What the application framework does with its own sections when the program exits: the
// recent-file list is removed, as no document file is ever opened, and the print-preview page
// count is left alone, as it is written only when nonzero and it never is.
void ExitInstanceWrites(ProfileStore& store);

}  // namespace platform
