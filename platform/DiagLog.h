#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// An opt-in diagnostic log: one JSON object per line, written only when the environment
// variable TABRINO_DIAG_LOG names a file. Tests wait on it; users never see it.
class DiagLog {
  public:
    using Field = std::pair<std::string, std::string>;
    // A field whose value is an object of text fields.
    using ObjectField = std::pair<std::string, std::vector<Field>>;

    static bool Enabled();
    // {"event": event, "pid": ..., "t": milliseconds since start, fields...}
    static void Write(const std::string& event, std::initializer_list<Field> fields = {});
    static void Write(const std::string& event, std::initializer_list<Field> fields,
                      std::initializer_list<std::pair<std::string, long long>> numbers,
                      std::initializer_list<ObjectField> objects = {});
};

// The text as the inside of a JSON string; always valid UTF-8, whatever bytes the text holds.
std::string JsonEscape(const std::string& text);

}  // namespace platform
