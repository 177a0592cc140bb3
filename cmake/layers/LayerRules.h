#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// What each layer may include, checked against what the compiler says every object of the
// program read: transitive includes and "../" paths count as much as direct ones.
namespace layers {

// A source folder and the folders whose headers its files may reach.
struct FolderRule {
    std::string_view folder;
    std::vector<std::string_view> mayUse;
};
const std::vector<FolderRule>& FolderTable();

// One compiled object: the target it belongs to, its source and every file the compiler read
// for it, as absolute paths.
struct Unit {
    std::string target;
    std::string source;
    std::vector<std::string> headers;
};
// The units of `ninja -t deps` output, each object named "<dir>/CMakeFiles/<target>.dir/...".
std::vector<Unit> ParseNinjaDeps(std::string_view text);

struct Tree {
    std::string sourceDir;  // absolute, without a trailing slash
    std::string binaryDir;
    std::set<std::string> gtkFiles;  // the sources that may use the toolkit under wx
};
// Names the target of the units that say which wx headers wxBase's own headers reach.
inline constexpr std::string_view kWxBaseTarget = "tabrino_wxbase_headers";

// One line per source and header a rule forbids: "<source> reaches <header>: <rule>". The
// program's targets only; sources that are gone since they were compiled are passed over.
std::vector<std::string> Violations(const std::vector<Unit>& units, const Tree& tree);

}  // namespace layers
