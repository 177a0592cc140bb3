/*
 * Builds one line of JSON per event and appends it to a file named by the environment. Both forms
 * of Write end in the longer one, which puts the event, process id and elapsed time first, then
 * text fields, numbers and nested objects in the order given. Keys and texts pass through
 * JsonEscape. LogFd opens the file on first use and holds it for the whole process; without it
 * every Write returns at once.
 */
#include "platform/DiagLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/Utf8.h"

namespace platform {
namespace {

// Set while the program's static objects are initialised, so times count from about process start
// and not from the first line written.
const auto startTime = std::chrono::steady_clock::now();

int LogFd() {
    // The lambda runs once, at the first call, so later changes to the variable have no effect and
    // a failed open is not tried again. An unset or empty variable gives -1, just as a failed open
    // does.
    static const int fd = [] {
        const char* path = std::getenv("TABRINO_DIAG_LOG");
        if (path == nullptr || path[0] == '\0') {
            return -1;
        }
        return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return fd;
}

}  // namespace

std::string JsonEscape(const std::string& text) {
    std::string out;
    std::string_view rest = text;
    while (!rest.empty()) {
        const char c = rest.front();
        // A byte outside well-formed UTF-8 becomes U+FFFD, so the line stays valid JSON.
        const std::size_t length = Utf8SequenceLength(rest);
        // Only the one bad byte is dropped before trying again, so a stray byte ahead of good text
        // costs a single replacement character and the text after it is kept.
        if (length == 0) {
            out += "\\ufffd";
            rest.remove_prefix(1);
            continue;
        }
        // Longer sequences are copied as they are, since JSON needs escapes only for the quote,
        // the backslash and control characters.
        if (length > 1) {
            out.append(rest.substr(0, length));
            rest.remove_prefix(length);
            continue;
        }
        rest.remove_prefix(1);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

bool DiagLog::Enabled() {
    return LogFd() >= 0;
}

void DiagLog::Write(const std::string& event, std::initializer_list<Field> fields) {
    // The empty third list selects the longer overload; without it this function would call
    // itself.
    Write(event, fields, {});
}

void DiagLog::Write(const std::string& event, std::initializer_list<Field> fields,
                    std::initializer_list<std::pair<std::string, long long>> numbers,
                    std::initializer_list<ObjectField> objects) {
    const int fd = LogFd();
    if (fd < 0) {
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - startTime)
                             .count();
    std::string line = "{\"event\":\"" + JsonEscape(event) +
                       "\",\"pid\":" + std::to_string(getpid()) +
                       ",\"t\":" + std::to_string(elapsed);
    const auto appendFields = [&line](const auto& list, const char* separator) {
        for (const auto& [key, value] : list) {
            line += separator + ("\"" + JsonEscape(key) + "\":\"" + JsonEscape(value) + "\"");
            separator = ",";
        }
    };
    // Each field starts with a comma here because the line already holds the event, pid and time.
    // Inside an object the first member follows the brace, so that call passes an empty separator
    // and the lambda changes to commas after one member.
    appendFields(fields, ",");
    for (const auto& [key, value] : numbers) {
        line += ",\"" + JsonEscape(key) + "\":" + std::to_string(value);
    }
    for (const auto& [key, members] : objects) {
        line += ",\"" + JsonEscape(key) + "\":{";
        appendFields(members, "");
        line += "}";
    }
    line += "}\n";
    // One write per line keeps lines whole when several processes share the file.
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
}

}  // namespace platform
