/*
 * Parses JSON with a state machine that keeps its own stack of open containers, so deep nesting
 * costs heap memory and not call stack. Each value is appended to the document's table as it is
 * met, a container before its members, which puts the root at index 0. Values refer to each other
 * by index because the table may move in memory while it grows. Any error ends the parse with no
 * document at all. The lookups at the end accept kNone, so their calls can be nested without a
 * test in between.
 */
#include "favorites/JsonText.h"

#include "platform/UrlText.h"
#include "platform/Utf8.h"

namespace favorites {

// Serves for one parse, since Run moves the document out. The text is only viewed, so its buffer
// must outlive the parser. open_ and last_ grow and shrink together and always have the same
// length. The class stands outside an unnamed namespace because JsonDocument names it as a friend.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    // Each state says what may come next; the "OrEnd" states hold only right after an opening
    // bracket. For {"a":[1]} the path is Value, KeyOrEnd, Key, Value, ValueOrEnd, Value, then
    // After three times: it closes the array, closes the object and finds the end of the text.
    std::optional<JsonDocument> Run() {
        enum class State { Value, ValueOrEnd, KeyOrEnd, Key, After };
        State state = State::Value;
        for (;;) {
            SkipBlanks();
            switch (state) {
                case State::Value:
                    if (AtEnd()) {
                        return std::nullopt;
                    }
                    if (Peek() == '{' || Peek() == '[') {
                        const bool object = Peek() == '{';
                        ++at_;
                        // The depth is tested before the new container is pushed, so 10,000 may be
                        // open at once and the next one is refused.
                        if (open_.size() >= JsonDocument::kMaxDepth ||
                            !Open(object ? JsonDocument::Kind::Object
                                         : JsonDocument::Kind::Array)) {
                            return std::nullopt;
                        }
                        state = object ? State::KeyOrEnd : State::ValueOrEnd;
                        continue;
                    }
                    if (!ReadScalar()) {
                        return std::nullopt;
                    }
                    state = State::After;
                    continue;
                case State::ValueOrEnd:
                    // When the bracket is not there CloseIf consumes nothing, so the next state
                    // sees the same character.
                    state = CloseIf(']') ? State::After : State::Value;
                    continue;
                case State::KeyOrEnd:
                    state = CloseIf('}') ? State::After : State::Key;
                    continue;
                case State::Key:
                    if (AtEnd() || Peek() != '"' || !ReadString(key_)) {
                        return std::nullopt;
                    }
                    SkipBlanks();
                    if (AtEnd() || Peek() != ':') {
                        return std::nullopt;
                    }
                    ++at_;
                    state = State::Value;
                    continue;
                case State::After:
                    if (open_.empty()) {
                        // Only blanks may follow the root value; "1 2" is refused here.
                        return AtEnd() ? std::optional(std::move(document_)) : std::nullopt;
                    }
                    if (AtEnd()) {
                        return std::nullopt;
                    }
                    if (Peek() == ',') {
                        ++at_;
                        // A comma leads to Key or Value, not to the "OrEnd" states, so a trailing
                        // comma as in [1,] fails.
                        state = InObject() ? State::Key : State::Value;
                        continue;
                    }
                    if (!CloseIf(InObject() ? '}' : ']')) {
                        return std::nullopt;
                    }
                    continue;
            }
        }
    }

  private:
    bool AtEnd() const { return at_ >= text_.size(); }
    // Does no bounds check; callers must have ruled out AtEnd first.
    char Peek() const { return text_[at_]; }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++at_;
        }
    }

    // Needs an open container; Run tests open_ for emptiness before it asks.
    bool InObject() const {
        return document_.values_[open_.back()].kind == JsonDocument::Kind::Object;
    }

    // Adds a value as the next member of the open container; false past the limit.
    bool Attach(JsonDocument::Kind kind, std::string text = {}) {
        auto& values = document_.values_;
        if (values.size() >= JsonDocument::kMaxValues) {
            return false;
        }
        // The index fits an int because kMaxValues is 4,000,000.
        const int index = static_cast<int>(values.size());
        values.push_back(
            {kind, std::move(text), std::move(key_), JsonDocument::kNone, JsonDocument::kNone});
        // A moved-from string has an unspecified value. Clearing it makes sure that array elements
        // carry no key.
        key_.clear();
        // The links are set after push_back and through indexes, as the table may just have been
        // reallocated. For [7,8] the array is 0 and 7 becomes 1, linked as firstChild of 0; 8
        // becomes 2, linked as next of 1.
        if (!open_.empty()) {
            int& last = last_.back();
            (last == JsonDocument::kNone ? values[open_.back()].firstChild : values[last].next) =
                index;
            last = index;
        }
        return true;
    }

    // The container is attached to the one around it before it is pushed; the other way round it
    // would become its own member.
    bool Open(JsonDocument::Kind kind) {
        if (!Attach(kind)) {
            return false;
        }
        open_.push_back(static_cast<int>(document_.values_.size() - 1));
        last_.push_back(JsonDocument::kNone);
        return true;
    }

    // Expects an open container, since it pops both stacks on a match.
    bool CloseIf(char close) {
        if (AtEnd() || Peek() != close) {
            return false;
        }
        ++at_;
        open_.pop_back();
        last_.pop_back();
        return true;
    }

    bool ReadScalar() {
        if (Peek() == '"') {
            std::string text;
            return ReadString(text) && Attach(JsonDocument::Kind::String, std::move(text));
        }
        // Only the kind is stored, so true and false look alike in the table. The words match as
        // prefixes: "truex" passes here and then fails in After on the "x".
        for (const auto& [word, kind] :
             {std::pair{std::string_view("true"), JsonDocument::Kind::Bool},
              std::pair{std::string_view("false"), JsonDocument::Kind::Bool},
              std::pair{std::string_view("null"), JsonDocument::Kind::Null}}) {
            if (text_.substr(at_).starts_with(word)) {
                at_ += word.size();
                return Attach(kind);
            }
        }
        return ReadNumber() && Attach(JsonDocument::Kind::Number);
    }

    // Takes the run of number characters and wants at least one digit in it, so a lone "-" fails.
    // The number is neither converted nor kept.
    bool ReadNumber() {
        const std::size_t start = at_;
        bool digit = false;
        while (!AtEnd()) {
            const char c = Peek();
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') {
                break;
            }
            ++at_;
        }
        return digit && at_ > start;
    }

    // Four hex digits after "\u"; nothing when they are not there.
    std::optional<char32_t> ReadHex4() {
        // The subtraction cannot wrap around, because at_ never goes past the end of the text.
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = platform::HexDigitValue(text_[at_ + i]);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        // The position moves only when all four digits were good.
        at_ += 4;
        return value;
    }

    // "\u" escapes, a surrogate pair joined; a lone surrogate becomes U+FFFD.
    bool ReadUnicodeEscape(std::string& out) {
        std::optional<char32_t> code = ReadHex4();
        if (!code) {
            return false;
        }
        if (*code >= 0xD800 && *code <= 0xDBFF && text_.substr(at_).starts_with("\\u")) {
            const std::size_t back = at_;
            at_ += 2;
            const std::optional<char32_t> low = ReadHex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                platform::AppendUtf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
                return true;
            }
            at_ = back;
        }
        platform::AppendUtf8(out, *code);
        return true;
    }

    // Expects at_ on the opening quote and leaves it after the closing one. On failure out may
    // hold a part of the string, which does no harm as the whole parse then fails.
    bool ReadString(std::string& out) {
        out.clear();
        ++at_;  // the opening quote
        while (!AtEnd()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // JSON wants control characters escaped. Without the cast, bytes of 0x80 and above
            // would be negative where char is signed, and non-ASCII text would be refused.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) {
                return false;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out += escaped;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!ReadUnicodeEscape(out)) {
                        return false;
                    }
                    break;
                default:
                    return false;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    JsonDocument document_;
    std::vector<int> open_;  // the containers being read, outermost first
    std::vector<int> last_;  // the last member of each of them so far
    std::string key_;        // the key of the object member about to be read
};

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text) {
    return JsonParser(text).Run();
}

// Walks the members one by one, so the cost grows with their number. kNone and values that are no
// object give kNone, which lets Member(Member(0, "a"), "b") work when "a" is absent.
int JsonDocument::Member(int object, std::string_view key) const {
    if (object == kNone || values_[object].kind != Kind::Object) {
        return kNone;
    }
    for (int member = values_[object].firstChild; member != kNone; member = values_[member].next) {
        if (values_[member].key == key) {
            return member;
        }
    }
    return kNone;
}

// The view points into the document and must not outlive it. An empty string and a missing value
// give the same result.
std::string_view JsonDocument::Text(int value) const {
    if (value == kNone || values_[value].kind != Kind::String) {
        return {};
    }
    return values_[value].text;
}

}  // namespace favorites
