#include "browser/SandboxProbe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

extern char** environ;

namespace browser {
namespace {

// The folders PATH names, in order; an empty entry is skipped rather than taken as the
// working directory.
std::string FindProgram(std::string_view search, std::string_view name) {
    while (!search.empty()) {
        const std::size_t colon = search.find(':');
        const std::string_view folder = search.substr(0, colon);
        search = colon == std::string_view::npos ? std::string_view() : search.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        std::string path = std::string(folder) + "/" + std::string(name);
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// bwrap making the namespaces a web process sandbox needs, around a program that does nothing.
pid_t SpawnProbe(const std::string& bwrap) {
    std::array<const char*, 16> argv = {bwrap.c_str(),
                                        "--ro-bind",
                                        "/",
                                        "/",
                                        "--dev",
                                        "/dev",
                                        "--proc",
                                        "/proc",
                                        "--unshare-pid",
                                        "--unshare-ipc",
                                        "--unshare-uts",
                                        "--unshare-net",
                                        "--die-with-parent",
                                        "true",
                                        nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, bwrap.c_str(), &actions, nullptr,
                                   const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// The probe's exit: true for success, false for failure, none when its status was lost
// (another part of the process reaped it).
std::optional<bool> Reap(pid_t pid) {
    int status = 0;
    pid_t got = -1;
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid) {
        return std::nullopt;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SearchPath() {
    const char* const path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::unique_ptr<SandboxProbe>& ProcessProbe() {
    static std::unique_ptr<SandboxProbe> probe;
    return probe;
}

}  // namespace

SandboxProbe::SandboxProbe(const std::string& search) : bwrap(FindProgram(search, "bwrap")) {
    if (bwrap.empty() || FindProgram(search, "xdg-dbus-proxy").empty()) {
        answer = false;
        return;
    }
    child = SpawnProbe(bwrap);
    if (child < 0) {
        answer = false;
    }
}

SandboxProbe::~SandboxProbe() {
    Works();
}

bool SandboxProbe::Works() {
    if (!answer) {
        answer = Reap(child);
        child = -1;
        if (!answer) {
            // Its status went elsewhere: ask again, waiting this time.
            const pid_t again = SpawnProbe(bwrap);
            answer = again >= 0 && Reap(again).value_or(false);
        }
    }
    return *answer;
}

void StartSandboxProbe() {
    if (!ProcessProbe()) {
        ProcessProbe() = std::make_unique<SandboxProbe>(SearchPath());
    }
}

SandboxDecision SandboxAnswer() {
    const bool ahead = ProcessProbe() != nullptr;
    StartSandboxProbe();
    return {ProcessProbe()->Works(), ahead};
}

}  // namespace browser
