#include "platform/ProfileStoreText.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/UrlText.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// What the reader skips around a line's text.
constexpr std::string_view kBlanks = " \t";

bool IsPrintableUtf8(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            return false;
        }
    }
    // The toolkit's own decoder lets code points past U+10FFFF through, which it then cannot
    // write back.
    return IsValidUtf8(line);
}

// Index just past a name that ends at one of the stop characters; a backslash takes the next
// character literally. npos when a backslash ends the line.
std::size_t ScanName(std::string_view line, std::size_t from, std::string_view stops) {
    std::size_t at = from;
    while (at < line.size() && stops.find(line[at]) == std::string_view::npos) {
        if (line[at] == '\\') {
            if (++at == line.size()) {
                return std::string_view::npos;
            }
        }
        ++at;
    }
    return at;
}

// A name as the parser reads it: blanks trimmed first, then the backslashes taken away, a
// lone one at the end with nothing after it.
std::string Unescaped(std::string_view raw) {
    raw = TrimBlanks(raw, kBlanks);
    std::string name;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] == '\\' && ++at == raw.size()) {
            break;
        }
        name.push_back(raw[at]);
    }
    return name;
}

// The parser tells names apart without regard to case.
std::string FoldedName(std::string_view raw) {
    return wxString::FromUTF8(Unescaped(raw)).Lower().utf8_string();
}

// The parser would assert on an entry or group whose name comes out empty.
bool IsEmptyName(std::string_view raw) {
    return Unescaped(raw).empty();
}

// The raw name of a group header, or nothing when the line is not one.
std::optional<std::string_view> GroupName(std::string_view text) {
    const std::size_t close = ScanName(text, 1, "]");
    if (close == std::string_view::npos || close == text.size() ||
        IsEmptyName(text.substr(1, close - 1))) {
        return std::nullopt;
    }
    const std::string_view rest = TrimBlanks(text.substr(close + 1), kBlanks);
    if (!rest.empty() && rest.front() != ';' && rest.front() != '#') {
        return std::nullopt;
    }
    return text.substr(1, close - 1);
}

// The raw name of an entry, or nothing when the line is not one.
std::optional<std::string_view> EntryName(std::string_view text) {
    const std::size_t nameEnd = ScanName(text, 0, "= \t");
    if (nameEnd == std::string_view::npos || IsEmptyName(text.substr(0, nameEnd))) {
        return std::nullopt;
    }
    const std::string_view rest = TrimBlanks(text.substr(nameEnd), kBlanks);
    if (rest.empty() || rest.front() != '=') {
        return std::nullopt;
    }
    return text.substr(0, nameEnd);
}

// The group a header names, as the parser itself resolves it ("a/../b", "a//b", escapes):
// asking the parser is the one way to agree with it on every header.
wxString ResolvedGroup(std::string_view header) {
    const std::string text = std::string(header) + "\n";
    wxMemoryInputStream stream(text.data(), text.size());
    wxFileConfig config(stream, wxConvUTF8);
    const wxString root = wxASCII_STR("/");
    wxString path = root;
    wxString name;
    long index = 0;
    for (config.SetPath(path); config.GetFirstGroup(name, index); config.SetPath(path)) {
        path = path == root ? path + name : path + root + name;
    }
    return path;
}

class Group {
  public:
    explicit Group(std::string header) : header_(std::move(header)) {}

    void AddLine(std::string_view line) { lines_.emplace_back(line); }
    void AddEntry(std::string_view line, const std::string& name) {
        if (const auto earlier = entries_.find(name); earlier != entries_.end()) {
            lines_[earlier->second].reset();
        }
        entries_[name] = lines_.size();
        lines_.emplace_back(line);
    }

    void AppendTo(std::string& text) const {
        if (!header_.empty()) {
            text.append(header_).push_back('\n');
        }
        for (const auto& line : lines_) {
            if (line) {
                text.append(*line).push_back('\n');
            }
        }
    }

  private:
    std::string header_;
    std::vector<std::optional<std::string>> lines_;
    std::map<std::string, std::size_t> entries_;
};

class Normalizer {
  public:
    // Lines before the first header belong to the root, as do headers that resolve to it.
    Normalizer() : current_(&groups_.try_emplace("/", "").first->second) {
        order_.push_back(current_);
    }

    void Add(std::string_view line) {
        // A byte-order mark is taken off the start of the file only; one later is no name.
        if (!IsPrintableUtf8(line) || TrimBlanks(line, kBlanks).starts_with(kUtf8Bom)) {
            damaged_ = true;
            return;
        }
        const std::string_view text = TrimBlanks(line, kBlanks);
        if (text.empty() || text.front() == ';' || text.front() == '#') {
            current_->AddLine(line);
        } else if (text.front() == '[') {
            if (GroupName(text)) {
                Enter(text);
            } else {
                damaged_ = true;
            }
        } else if (const auto name = EntryName(text)) {
            current_->AddEntry(line, FoldedName(*name));
        } else {
            damaged_ = true;
        }
    }

    ProfileText Result() const {
        ProfileText result;
        for (const Group* group : order_) {
            group->AppendTo(result.text);
        }
        result.damaged = damaged_;
        return result;
    }

  private:
    void Enter(std::string_view header) {
        const auto [where, added] =
            groups_.try_emplace(ResolvedGroup(header).Lower().utf8_string(), std::string(header));
        if (added) {
            order_.push_back(&where->second);
        }
        current_ = &where->second;
    }

    std::map<std::string, Group> groups_;
    Group* current_;
    std::vector<Group*> order_;
    bool damaged_ = false;
};

}  // namespace

ProfileText NormalizeProfileText(std::string_view bytes) {
    const wxLogNull quiet;
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    Normalizer normalizer;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        normalizer.Add(line);
    }
    return normalizer.Result();
}

}  // namespace platform
