#include "app/CommandLine.h"

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CCommandLineInfo info;
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument.front() == '-') {
            continue;
        }
        info.url = argument;
        break;
    }
    return info;
}

std::span<char* const> ArgumentsAfterName(int argc, char* const* argv) {
    if (argc < 2 || argv == nullptr) {
        return {};
    }
    return {argv + 1, static_cast<std::size_t>(argc - 1)};
}
