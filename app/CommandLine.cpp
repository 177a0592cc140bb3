/*
 * Picks the URL out of the arguments and, when it names an existing file, rewrites it as a file
 * URL. WithFileUrl parses the list, sends the URL through FileUrlForArgument and puts the result
 * back at the same index. On the way the path is made absolute, freed of dot names and only then
 * looked for. An argument for which no file is found stays as it was, which is how web addresses
 * pass through.
 */
#include "app/CommandLine.h"

#include "platform/UrlText.h"

namespace {

std::optional<std::string> AbsolutePath(std::string_view argument, const FileArgumentRules& rules) {
    if (argument.starts_with('/')) {
        return std::string(argument);
    }
    // Only the bare "~" form is expanded; "~name" is taken as a relative file name.
    if (argument == "~" || argument.starts_with("~/")) {
        if (rules.home.empty()) {
            return std::nullopt;
        }
        // With home "/home/u", "~/a" gives "/home/u//a"; WithoutDotNames drops the empty name
        // between the slashes.
        return rules.home + "/" + std::string(argument.substr(1));
    }
    if (rules.workingFolder.empty()) {
        return std::nullopt;
    }
    return rules.workingFolder + "/" + std::string(argument);
}

// Empty names and "." go, ".." takes the name before it away; "/" for the root.
std::string WithoutDotNames(std::string_view path) {
    // "/a/./b//../c" collects a and b, loses b to "..", then adds c, giving "/a/c". The names are
    // views into the caller's path, which must outlive the loop.
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name == "..") {
            // ".." at the root has nothing to take away and is ignored: "/../a" gives "/a".
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
    }
    std::string joined;
    for (const std::string_view name : names) {
        joined += '/';
        joined += name;
    }
    return joined.empty() ? "/" : joined;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CCommandLineInfo info;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only the first "--" ends the flags; a second one is a plain argument and becomes the
        // URL.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.empty() || (!optionsEnded && argument.front() == '-')) {
            continue;
        }
        info.url = argument;
        info.urlArgument = i;
        break;
    }
    return info;
}

std::optional<std::string> FileUrlForArgument(std::string_view argument,
                                              const FileArgumentRules& rules) {
    const auto absolute = argument.empty() ? std::nullopt : AbsolutePath(argument, rules);
    // Calling an empty std::function throws, so rules without a test count as "no such file".
    if (!absolute || !rules.exists) {
        return std::nullopt;
    }
    // The engine reads the URL with "." and ".." taken away, so that is the file to look for.
    const std::string path = WithoutDotNames(*absolute);
    if (!rules.exists(path)) {
        return std::nullopt;
    }
    return platform::FileUrlForPath(path);
}

std::vector<std::string> WithFileUrl(std::vector<std::string> arguments,
                                     const FileArgumentRules& rules) {
    const CCommandLineInfo info = ParseCommandLine(arguments);
    if (info.urlArgument) {
        if (auto url = FileUrlForArgument(info.url, rules)) {
            arguments[*info.urlArgument] = std::move(*url);
        }
    }
    return arguments;
}

std::span<char* const> ArgumentsAfterName(int argc, char* const* argv) {
    // With argc 0, argv + 1 would point past the closing null. The span refers to argv itself and
    // copies nothing.
    if (argc < 2 || argv == nullptr) {
        return {};
    }
    return {argv + 1, static_cast<std::size_t>(argc - 1)};
}
