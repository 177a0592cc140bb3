/*
 * Turns a window's session into a strict line-based text and back, and keeps such texts as files
 * named after the process that wrote them. Encoding first narrows the session to what may be
 * restored, then writes a header, an owner line, an active line, the pages, the closed pages and
 * an end line with both counts. Decoding walks the same order and refuses the whole text at the
 * first deviation, so a damaged file gives no session rather than part of one. The owner is
 * checked against /proc, which tells a file left by a dead process from one whose window still
 * runs.
 */
#include "platform/SessionFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/FileOps.h"
#include "platform/UniqueFd.h"
#include "platform/Utf8.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

// Compared whole, newline included, so a text with any other version number is refused before a
// line of it is parsed.
constexpr std::string_view kHeader = "tabrino-session 1\n";
// A digit's position is its value; both the writing and the reading of hex rely on this order.
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kMaxBootIdBytes = 64;

// Takes an unsigned char so that the bytes of multi-byte UTF-8 characters, 0x80 and up, do not
// count as control characters.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Only the text is lowered, so the prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// Valid UTF-8 of at most the title bound: invalid bytes are dropped and the text is cut at
// the last whole character that fits.
std::string NormalTitle(std::string_view text) {
    std::string title;
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            text.remove_prefix(1);
            continue;
        }
        // Stops at the first character that does not fit instead of trying shorter ones after it.
        // With 1023 bytes taken, a two-byte character ends the title at 1023, even if a one-byte
        // character follows.
        if (title.size() + length > kMaxSessionTitleBytes) {
            break;
        }
        title.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return title;
}

// An oversized history is dropped whole, as its bytes are opaque here and offer no known place to
// cut. Running this on its own result changes nothing, which ParsePage relies on for titles.
SessionPage Normal(SessionPage page) {
    page.title = NormalTitle(page.title);
    if (page.history.size() > kMaxHistoryStateBytes) {
        page.history.clear();
    }
    return page;
}

// Keeps a title inside one tab-separated field on one line: a tab becomes \t, and the byte 0x1B
// becomes \x1b. The backslash is doubled so that a title which already holds such a sequence reads
// back as it was.
std::string EscapeTitle(std::string_view title) {
    std::string out;
    for (const char c : title) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (IsControl(static_cast<unsigned char>(c))) {
                    out += "\\x";
                    out += kHexDigits[static_cast<unsigned char>(c) >> 4];
                    out += kHexDigits[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Upper-case digits give -1, so each byte has a single accepted spelling.
int HexValue(char c) {
    const auto at = kHexDigits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Undoes EscapeTitle; nothing for any escape or raw byte it would not have written.
std::optional<std::string> UnescapeTitle(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (IsControl(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A lone backslash at the end has nothing to escape.
        if (++at == text.size()) {
            return std::nullopt;
        }
        switch (text[at]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                if (at + 2 >= text.size()) {
                    return std::nullopt;
                }
                const int high = HexValue(text[at + 1]);
                const int low = HexValue(text[at + 2]);
                const char byte = static_cast<char>(high * 16 + low);
                // The digits are checked after the sum, so a -1 from HexValue never reaches the
                // output. \x1b gives 1 * 16 + 11 = 27 and passes; \x09 is refused because a tab is
                // written as \t, and \x41 because a plain letter is written as itself.
                if (high < 0 || low < 0 || byte == '\t' || byte == '\n' || byte == '\r' ||
                    !IsControl(static_cast<unsigned char>(byte))) {
                    return std::nullopt;
                }
                out += byte;
                // Skips the two digits; the loop's own step then moves past the last of them.
                at += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Packs three bytes into 24 bits and emits four six-bit digits. With n bytes in the last group, n
// + 1 digits carry data and the rest are "=": the single byte "A" (0x41) makes the group 0x410000
// and the text "QQ==".
std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = (group << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0U);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out += i <= n ? kBase64[(group >> (18 - 6 * i)) & 0x3F] : '=';
        }
    }
    return out;
}

// Strict: padded, and the bits past the last byte are zero, so each value has one text.
std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            // Padding counts only in the last two places of the last group. A "=" in the third
            // place followed by a digit is caught by the padding test below.
            if (c == '=' && last && i >= 2 && (padding > 0 || i == 2 || text[at + 3] == '=')) {
                ++padding;
                group <<= 6;
                continue;
            }
            const auto value = kBase64.find(c);
            if (value == std::string_view::npos || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // With one "=" two data bytes remain and the low 8 bits must be zero; with two, one byte
        // remains and the low 16 must be. "QQ==" gives 0x410000 and decodes to "A", while "QR=="
        // gives 0x411000 and is refused.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < 3 - padding; ++i) {
            out += static_cast<char>((group >> (16 - 8 * i)) & 0xFF);
        }
    }
    return out;
}

// A canonical decimal: no sign, no leading zero, within the type.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    // Digits only, as the encoder writes them: "-0" would read as 0 and encode otherwise.
    if (text.empty() || text.front() == '-' || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow comes back as an error, and a stop before the end means a stray character: "12a"
    // ends at the "a" and is refused.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Allows lower-case hex digits and dashes, so an id can bring no tab or newline into the owner
// line. An empty id passes, as BootId gives one when the kernel's cannot be read.
bool IsBootIdText(std::string_view text) {
    return text.size() <= kMaxBootIdBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return c == '-' || HexValue(c) >= 0;
           });
}

// Gives at least one field, even for an empty line, so callers may read fields[0] unchecked.
// Neighbouring tabs give empty fields, which is how a page without title or history still has
// four. The views point into the decoded text and live no longer than it does.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

// The URL goes in raw, which holds only because IsRestorableUrl refuses spaces and control
// characters, tab and newline among them. Without history the last tab is still written, so the
// length measured that way plus the Base64 length is exactly the full line's.
std::string PageLine(std::string_view kind, const SessionPage& page, bool withHistory) {
    std::string line(kind);
    line += '\t';
    line += page.url;
    line += '\t';
    line += EscapeTitle(page.title);
    line += '\t';
    if (withHistory) {
        line += Base64Encode(page.history);
    }
    line += '\n';
    return line;
}

std::optional<SessionPage> ParsePage(std::string_view kind,
                                     const std::vector<std::string_view>& fields) {
    if (fields.size() != 4 || fields[0] != kind || !IsRestorableUrl(fields[1])) {
        return std::nullopt;
    }
    auto title = UnescapeTitle(fields[2]);
    auto history = Base64Decode(fields[3]);
    // A title that normalising would change is too long or not valid UTF-8, neither of which the
    // encoder writes.
    if (!title || !history || NormalTitle(*title) != *title ||
        history->size() > kMaxHistoryStateBytes) {
        return std::nullopt;
    }
    return SessionPage{std::string(fields[1]), std::move(*title), std::move(*history)};
}

std::string EndLine(const Session& session) {
    return "end\t" + std::to_string(session.pages.size()) + "\t" +
           std::to_string(session.closed.size()) + "\n";
}

// What is left of the text after its first line, which must be exactly `line`.
bool TakeLine(std::string_view& text, std::string_view& line) {
    // A last piece without a newline is not taken as a line, so a text cut in the middle of its
    // end line does not pass for a complete one.
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) {
        return false;
    }
    line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    return true;
}

// Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The closing dot ends the session file's name, so the prefix matches only names built from that
// very file.
std::string TempPrefix(const std::string& path) {
    return "." + NameOf(path) + ".";
}

// Multiplying by an odd number modulo 2^64 is one-to-one, so two different clock readings still
// give different bits in the fallback.
std::uint64_t RandomBits() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits)) {
        return bits;
    }
    // Without the kernel's source the clock still tells two windows of one pid apart.
    return static_cast<std::uint64_t>(
               std::chrono::high_resolution_clock::now().time_since_epoch().count()) *
           0x9E3779B97F4A7C15ULL;
}

}  // namespace

bool IsRestorableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxSessionUrlBytes ||
        std::any_of(url.begin(), url.end(),
                    [](char c) { return c == ' ' || IsControl(static_cast<unsigned char>(c)); })) {
        return false;
    }
    // These two are matched exactly, unlike the web schemes below, which ignore case.
    if (url == "about:blank" || url == "tabrino://start/") {
        return true;
    }
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) {
            return true;
        }
    }
    return false;
}

// Filters and bounds both lists in one pass each, consuming its copy of the session. The result is
// stable under a second call, and its active index is below the page count, or 0 when no page is
// left.
Session Restorable(Session session) {
    std::vector<SessionPage> pages;
    // An active page past the bound leaves the last page kept active.
    std::size_t active = SIZE_MAX;
    for (std::size_t at = 0; at < session.pages.size() && pages.size() < kMaxSessionPages; ++at) {
        // The index is noted before the page is judged. With pages A, B, C, B active and not
        // restorable, active becomes 1, which is where C then lands; if C were missing too, the
        // minimum below would bring it back to A at 0.
        if (at == session.active) {
            active = pages.size();
        }
        if (IsRestorableUrl(session.pages[at].url)) {
            pages.push_back(Normal(std::move(session.pages[at])));
        }
    }
    session.active = pages.empty() ? 0 : std::min(active, pages.size() - 1);
    session.pages = std::move(pages);

    std::vector<SessionPage> closed;
    for (auto& page : session.closed) {
        if (IsRestorableUrl(page.url)) {
            closed.push_back(Normal(std::move(page)));
        }
    }
    // Closed pages run from oldest to newest, so the surplus goes from the front: of 23 kept pages
    // the first 3 are erased. The inner minimum keeps the subtraction from wrapping when there are
    // fewer than the bound.
    const std::size_t dropped = closed.size() - std::min(closed.size(), kMaxClosedPages);
    closed.erase(closed.begin(), closed.begin() + static_cast<std::ptrdiff_t>(dropped));
    session.closed = std::move(closed);
    return session;
}

std::string EncodeSession(const Session& input) {
    Session session = Restorable(input);
    // DecodeSession accepts a positive pid or a wholly default owner and nothing between, so a
    // half-valid owner is reset as a unit.
    if (session.owner.pid <= 0 || !IsBootIdText(session.owner.bootId)) {
        session.owner = {};
    }
    std::string text(kHeader);
    text += "owner\t" + std::to_string(session.owner.pid) + "\t" +
            std::to_string(session.owner.startTime) + "\t" + session.owner.bootId + "\n";
    text += "active\t" + std::to_string(session.active) + "\n";
    // Every page fits without its history (the page count, URL and title bounds see to that);
    // histories are kept in tab order for as long as the file stays within its bound.
    std::size_t size = text.size() + EndLine(session).size();
    // At worst 520 pages have 8192 URL bytes and a 1024-byte title that escapes to 4096, about 6.4
    // million bytes in all against a bound of 8388608.
    for (const auto& page : session.pages) {
        size += PageLine("page", page, false).size();
    }
    for (const auto& page : session.closed) {
        size += PageLine("closed", page, false).size();
    }
    // The minimum keeps this unsigned subtraction from wrapping around to a huge room.
    std::size_t room = kMaxSessionFileBytes - std::min(size, kMaxSessionFileBytes);
    const auto append = [&](std::string_view kind, SessionPage& page) {
        // The Base64 length is computed without encoding. A full history of 262144 bytes takes
        // 349528, so 23 of them fit even in an otherwise empty file. Each page is tested by
        // itself, so a small history can still fit after a larger one was left out.
        const std::size_t encoded = (page.history.size() + 2) / 3 * 4;
        if (encoded > room) {
            page.history.clear();
        }
        room -= page.history.empty() ? 0 : encoded;
        text += PageLine(kind, page, true);
    };
    for (auto& page : session.pages) {
        append("page", page);
    }
    for (auto& page : session.closed) {
        append("closed", page);
    }
    text += EndLine(session);
    return text;
}

// Reads the fixed lines first, then pages until the end line. The success return sits inside the
// loop at that end line; each other way out gives nothing.
std::optional<Session> DecodeSession(std::string_view text) {
    if (text.size() > kMaxSessionFileBytes || !text.starts_with(kHeader)) {
        return std::nullopt;
    }
    text.remove_prefix(kHeader.size());
    Session session;
    std::string_view line;

    if (!TakeLine(text, line)) {
        return std::nullopt;
    }
    const auto owner = Fields(line);
    if (owner.size() != 4 || owner[0] != "owner" || !IsBootIdText(owner[3])) {
        return std::nullopt;
    }
    const auto pid = ParseNumber<long>(owner[1]);
    const auto startTime = ParseNumber<std::uint64_t>(owner[2]);
    if (!pid || !startTime) {
        return std::nullopt;
    }
    session.owner = {*pid, *startTime, std::string(owner[3])};

    if (!TakeLine(text, line)) {
        return std::nullopt;
    }
    const auto activeLine = Fields(line);
    const auto active = activeLine.size() == 2 && activeLine[0] == "active"
                            ? ParseNumber<std::size_t>(activeLine[1])
                            : std::nullopt;
    if (!active) {
        return std::nullopt;
    }
    session.active = *active;

    while (TakeLine(text, line)) {
        const auto fields = Fields(line);
        if (fields[0] == "end") {
            // A number that does not parse is an empty optional, which equals no count, so it
            // fails this test like a wrong one. Text after the end line is refused too.
            const bool counted = fields.size() == 3 &&
                                 ParseNumber<std::size_t>(fields[1]) == session.pages.size() &&
                                 ParseNumber<std::size_t>(fields[2]) == session.closed.size();
            if (!counted || !text.empty()) {
                return std::nullopt;
            }
            // Only what the encoder could have written is accepted, so every accepted file
            // reads back to itself.
            const bool canonical = session.pages.size() <= kMaxSessionPages &&
                                   session.closed.size() <= kMaxClosedPages &&
                                   (session.pages.empty() ? session.active == 0
                                                          : session.active < session.pages.size());
            return canonical && (session.owner.pid > 0 || session.owner == SessionOwner{})
                       ? std::optional<Session>(std::move(session))
                       : std::nullopt;
        }
        const bool isPage = fields[0] == "page";
        // Open pages come before closed ones, so a page line after the first closed one is out of
        // order.
        if (isPage && !session.closed.empty()) {
            return std::nullopt;
        }
        // A line of an unknown kind is parsed as "closed" and refused there because its first
        // field differs.
        auto page = ParsePage(isPage ? "page" : "closed", fields);
        if (!page) {
            return std::nullopt;
        }
        (isPage ? session.pages : session.closed).push_back(std::move(*page));
    }
    // The lines ran out before an end line, as in a file that was cut short.
    return std::nullopt;
}

std::optional<std::uint64_t> StartTimeFromStat(std::string_view stat) {
    // The command name in parentheses may hold anything, ")" and spaces included.
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = stat.substr(close + 1);
    std::vector<std::string_view> fields;
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const auto end = rest.find_first_of(" \n");
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    // Fields after the name start at the third, the state; the start time is the 22nd.
    constexpr std::size_t kState = 0, kStartTime = 19;
    if (fields.size() <= kStartTime || fields[kState] == "Z" || fields[kState] == "X") {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto field = fields[kStartTime];
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// Read once per process and then reused, since the id cannot change while the process lives.
std::string BootId() {
    static const std::string id = [] {
        std::string text;
        if (std::FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
            // Room for 64 characters, the newline and the terminator. A longer line keeps at least
            // 65 characters and so fails IsBootIdText instead of being shortened to a
            // valid-looking id.
            std::array<char, kMaxBootIdBytes + 2> line{};
            if (std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
                text = line.data();
            }
            std::fclose(file);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        return IsBootIdText(text) ? text : std::string();
    }();
    return id;
}

std::optional<SessionOwner> RunningProcess(long pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = read(fd.Get(), buffer.data(), buffer.size());
    // The process can end between the open and the read, which then fails or gives nothing.
    if (got <= 0) {
        return std::nullopt;
    }
    const auto startTime =
        StartTimeFromStat(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    if (!startTime) {
        return std::nullopt;
    }
    return SessionOwner{pid, *startTime, BootId()};
}

SessionOwner ThisProcess() {
    // When the stat line cannot be read, the pid still stays positive, so EncodeSession keeps the
    // owner.
    return RunningProcess(getpid()).value_or(SessionOwner{getpid(), 0, BootId()});
}

bool IsRunning(const SessionOwner& owner) {
    // Compares all three parts. If pid 812 wrote the file with start time 5000 and a process with
    // that pid now shows 9000, the number was reused and the owner counts as gone. A default owner
    // has pid 0 and is never running.
    return owner.bootId == BootId() && RunningProcess(owner.pid) == owner;
}

std::string SessionsDir() {
    return ProfileDir(DataHome()) + "/Tabrino/sessions";
}

std::string NewSessionFileName(long pid) {
    std::string name = std::to_string(pid) + "-";
    const std::uint64_t bits = RandomBits();
    // Goes from the top four bits down and keeps leading zeros, giving the exact 16 digits that
    // IsSessionFileName asks for.
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += kHexDigits[(bits >> shift) & 0xF];
    }
    return name + ".session";
}

// Accepts names like "812-00000000000000ff.session". Files set aside as bad lack the suffix at
// their end, and names starting with a dot have no number before the dash, so neither is taken for
// a session.
bool IsSessionFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".session";
    constexpr std::size_t kRandomDigits = 16;
    if (!name.ends_with(kSuffix)) {
        return false;
    }
    name.remove_suffix(kSuffix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !ParseNumber<long>(name.substr(0, dash)) ||
        name.substr(0, dash) == "0") {
        return false;
    }
    const auto random = name.substr(dash + 1);
    return random.size() == kRandomDigits &&
           std::all_of(random.begin(), random.end(), [](char c) { return HexValue(c) >= 0; });
}

bool WriteSessionFile(const std::string& path, const Session& session) {
    // Replace::Anything renames over a symbolic link at the path, never what it points to.
    return MakeDirs(DirectoryOf(path), 0700) &&
           WriteFileAtomically(path, EncodeSession(session), 0600) == WriteResult::Written;
}

std::optional<Session> ReadSessionFile(const std::string& path) {
    // No symbolic links; a FIFO in the file's place cannot stall the read.
    const FileRead file = ReadBounded(path, {.bytes = kMaxSessionFileBytes, .followLinks = false});
    auto session = file.state == ReadState::Read ? DecodeSession(file.bytes) : std::nullopt;
    // A missing file also gives no session, but there is then nothing to rename.
    if (!session && NameIsTaken(path)) {
        SetAside(path, "bad", std::time(nullptr));
    }
    return session;
}

// The result of unlink is ignored so that leftovers are cleared even when the file itself is
// already gone. Files set aside as bad start with the session's name rather than a dot, so they
// stay.
void RemoveSessionFile(const std::string& path) {
    unlink(path.c_str());
    const std::string dir = DirectoryOf(path);
    const std::string prefix = TempPrefix(path);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) {
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (std::string_view(entry->d_name).starts_with(prefix)) {
            // Deleting through the open directory's descriptor keeps to the directory being
            // listed, even if its path is renamed meanwhile.
            unlinkat(dirfd(listing.get()), entry->d_name, 0);
        }
    }
}

}  // namespace platform
