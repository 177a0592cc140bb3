// What users start. A start with a URL hands it to a running window and ends at once, before
// any toolkit is loaded; every other start becomes the browser in this same process.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Rendezvous.h"
#include "res/ResourceIds.h"

namespace {

constexpr const char* kBrowserProgram = "tabrino-browser";
// Long enough for a busy running window, short enough that a hung one is given up on.
constexpr std::chrono::milliseconds kHandOffTimeout(3000);

bool HandedOver(std::span<char* const> arguments) {
    const CCommandLineInfo info =
        ParseCommandLine(std::vector<std::string>(arguments.begin(), arguments.end()));
    if (info.url.empty()) {
        return false;
    }
    const char* const token = std::getenv("DESKTOP_STARTUP_ID");
    return platform::HandOverUrl(res::kMainWindowClass, info.url, token != nullptr ? token : "",
                                 kHandOffTimeout) == platform::HandOff::HandedOver;
}

bool IsProgram(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// The browser program lies beside this one in a build tree and under libexec/ in an installed
// tree. Found from this program's own file, never from PATH, so that a launcher always starts
// the browser it was installed with.
std::string BrowserPath() {
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        return kBrowserProgram;
    }
    const std::string path(self.data(), static_cast<std::size_t>(length));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string beside = folder + kBrowserProgram;
    const std::string installed = folder + "../libexec/tabrino/" + kBrowserProgram;
    return IsProgram(beside) || !IsProgram(installed) ? beside : installed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char* const> given = ArgumentsAfterName(argc, argv);
    if (HandedOver(given)) {
        return EXIT_SUCCESS;
    }
    std::string browser = BrowserPath();
    std::vector<char*> arguments{browser.data()};
    arguments.insert(arguments.end(), given.begin(), given.end());
    arguments.push_back(nullptr);
    execv(browser.c_str(), arguments.data());
    std::fprintf(stderr, "tabrino: cannot start %s: %s\n", browser.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}
