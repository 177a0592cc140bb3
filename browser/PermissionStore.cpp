/*
 * Keeps permission answers in a list and mirrors them in a text file, one line each: origin, kind
 * key, and "allow" or "deny", separated by tabs. The constructor reads the file once; after that
 * Find looks only at the list, while Remember and Forget change the list first and then have Write
 * put all of it out again. Parse and Remember both keep at most one answer per origin and kind.
 */
#include "browser/PermissionStore.h"

#include <algorithm>
#include <string_view>

#include "platform/FileOps.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

// A few hundred sites' answers; anything longer is no file of ours.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

std::optional<RememberedAnswer> ParseLine(std::string_view line) {
    const std::size_t first = line.find('\t');
    // Without a first tab the search must start at npos and find nothing: npos + 1 would wrap to
    // 0. Then second is npos too, and the line is refused.
    const std::size_t second = line.find('\t', first == std::string_view::npos ? first : first + 1);
    if (first == 0 || second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view origin = line.substr(0, first);
    const auto kind = KindOfKey(line.substr(first + 1, second - first - 1));
    const std::string_view answer = line.substr(second + 1);
    if (!kind || (answer != "allow" && answer != "deny") || OriginOf(origin) != origin) {
        return std::nullopt;
    }
    return RememberedAnswer{std::string(origin), *kind, answer == "allow"};
}

std::vector<RememberedAnswer> Parse(std::string_view bytes) {
    std::vector<RememberedAnswer> answers;
    while (!bytes.empty()) {
        // A last line without a line break ends at the end of the text and is still parsed.
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        if (auto answer = ParseLine(bytes.substr(0, end))) {
            // A later line for the same site and kind wins and takes its place at the end, just as
            // Remember would have it.
            std::erase_if(answers, [&](const RememberedAnswer& kept) {
                return kept.origin == answer->origin && kept.kind == answer->kind;
            });
            answers.push_back(std::move(*answer));
        }
        // Steps over the line break too, but not past the end: with 5 bytes left and no break, 5
        // are removed, not 6.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return answers;
}

}  // namespace

PermissionStore::PermissionStore(std::string file) : path(std::move(file)) {
    if (path.empty()) {
        return;
    }
    const platform::FileRead read = platform::ReadBounded(path, {.bytes = kMaxFileBytes});
    // Any other outcome, a missing file included, leaves the list empty.
    if (read.state == platform::ReadState::Read) {
        answers = Parse(read.bytes);
    }
}

std::string PermissionStore::DefaultPath() {
    return platform::ProfileDir(platform::DataHome()) + "/Tabrino/permissions";
}

// No value means the user has not decided; false means a remembered refusal. Callers must keep the
// two apart.
std::optional<bool> PermissionStore::Find(const std::string& origin, PermissionKind kind) const {
    const auto found = std::find_if(answers.begin(), answers.end(), [&](const auto& answer) {
        return answer.origin == origin && answer.kind == kind;
    });
    return found != answers.end() ? std::optional<bool>(found->allow) : std::nullopt;
}

bool PermissionStore::Remember(const std::string& origin, PermissionKind kind, bool allow) {
    // The empty text needs its own test, because OriginOf returns it unchanged and the comparison
    // alone would let it through.
    if (OriginOf(origin) != origin || origin.empty()) {
        return false;
    }
    std::erase_if(answers, [&](const RememberedAnswer& answer) {
        return answer.origin == origin && answer.kind == kind;
    });
    answers.push_back({origin, kind, allow});
    return Write();
}

bool PermissionStore::Forget(const std::string& origin, PermissionKind kind) {
    const std::size_t removed = std::erase_if(answers, [&](const RememberedAnswer& answer) {
        return answer.origin == origin && answer.kind == kind;
    });
    // If nothing matched, the file is not written and the result is false, the same as for a
    // failed write.
    return removed > 0 && Write();
}

bool PermissionStore::Write() const {
    // With no file to keep, a change in memory counts as fully stored.
    if (path.empty()) {
        return true;
    }
    std::string bytes;
    for (const RememberedAnswer& answer : answers) {
        bytes += answer.origin + "\t" + std::string(KindKey(answer.kind)) + "\t" +
                 (answer.allow ? "allow" : "deny") + "\n";
    }
    // The folder is made first, as it may not exist before the first answer is saved; if that
    // fails, no write is tried.
    return platform::MakeDirs(platform::DirectoryOf(path)) &&
           platform::WriteFileAtomically(path, bytes, 0600, platform::Replace::NotALink) ==
               platform::WriteResult::Written;
}

}  // namespace browser
