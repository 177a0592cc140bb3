#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace favorites {

// A JSON document read whole into a flat table of values: containers point to their first
// member, members to the next, so neither reading nor walking nor freeing it recurses.
class JsonDocument {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    static constexpr int kNone = -1;
    static constexpr std::size_t kMaxDepth = 10'000;
    static constexpr std::size_t kMaxValues = 4'000'000;

    // Nothing when the text is no JSON, or nests deeper or holds more values than the limits.
    static std::optional<JsonDocument> Parse(std::string_view text);

    static constexpr int Root() { return 0; }
    Kind KindOf(int value) const { return values_[value].kind; }
    // The first member of a container, the next after a member; kNone at the end.
    int FirstChild(int value) const { return values_[value].firstChild; }
    int Next(int value) const { return values_[value].next; }
    // The key of an object's member.
    const std::string& Key(int value) const { return values_[value].key; }
    // The member of an object with the given key (the first, if repeated); kNone otherwise.
    int Member(int object, std::string_view key) const;
    // The text of a string value; "" for any other value or kNone.
    std::string_view Text(int value) const;

  private:
    friend class JsonParser;
    struct Value {
        Kind kind = Kind::Null;
        std::string text;
        std::string key;
        int firstChild = kNone;
        int next = kNone;
    };
    std::vector<Value> values_;
};

}  // namespace favorites
