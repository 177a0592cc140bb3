#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks for: at most one URL, the first plain argument.
struct CCommandLineInfo {
    std::string url;
    // Where the URL stands among the arguments; null when none was given.
    std::optional<std::size_t> urlArgument;
};

// Arguments that begin with "-" are the toolkit's flags until "--", after which the next
// argument is the URL whatever it begins with; the first other argument is the URL. "/" begins
// a path here, not a flag.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// What an argument that names a file is taken relative to.
struct FileArgumentRules {
    std::string workingFolder;  // absolute; empty when unknown, and then relative names stay
    std::string home;           // what "~" stands for; empty when unknown
    std::function<bool(const std::string& path)> exists;
};

// The file URL of the file an argument names: relative to the working folder, "~" and "~/"
// at home, "." and ".." taken away as a URL reader does. Null when it names no existing file.
std::optional<std::string> FileUrlForArgument(std::string_view argument,
                                              const FileArgumentRules& rules);

// The arguments with a URL that names a file replaced by the file's URL, so every window it
// reaches, whatever its own working folder, loads the same file.
std::vector<std::string> WithFileUrl(std::vector<std::string> arguments,
                                     const FileArgumentRules& rules);

// What follows the program's name in main's arguments; nothing when a start gave not even the
// name (argc 0, which execve allows).
std::span<char* const> ArgumentsAfterName(int argc, char* const* argv);
