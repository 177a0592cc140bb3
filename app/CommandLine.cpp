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
