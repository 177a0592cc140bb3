#pragma once

#include <span>
#include <string>
#include <vector>

// What the command line asks for: at most one URL, the first plain argument.
struct CCommandLineInfo {
    std::string url;
};

// Arguments that begin with "-" are the toolkit's flags; the first other argument is the URL.
// "/" begins a path here, not a flag.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// What follows the program's name in main's arguments; nothing when a start gave not even the
// name (argc 0, which execve allows).
std::span<char* const> ArgumentsAfterName(int argc, char* const* argv);
