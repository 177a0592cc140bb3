// What users start. A start with a URL hands it to a running window and ends at once, before
// any toolkit is loaded; every other start becomes the browser.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/RendezvousStart.h"
#include "platform/XdgDirs.h"
#include "res/ResourceIds.h"

namespace {

using platform::StartLock;
using Clock = std::chrono::steady_clock;

constexpr const char* kBrowserProgram = "tabrino-browser";
// A running window may be slow to take a URL in a flood of starts or while it is busy, and
// is waited for; only one that answers nothing for this long is given up on.
constexpr std::chrono::milliseconds kPatience(60'000);

std::vector<std::string> GivenArguments(int argc, char** argv) {
    const std::span<char* const> given = ArgumentsAfterName(argc, argv);
    return {given.begin(), given.end()};
}

FileArgumentRules LauncherFileRules() {
    std::vector<char> folder(4096);
    const bool known = getcwd(folder.data(), folder.size()) != nullptr;
    return {known ? folder.data() : "", platform::HomeDir(), [](const std::string& path) {
                struct stat info {};
                return stat(path.c_str(), &info) == 0;
            }};
}

enum class Next { Done, Failed, StartBrowser };

// Hands the URL over, or takes the start lock when no window runs: of several starts at the
// same moment only one starts a browser, and the others hand over to its window.
Next HandOverOrLock(const std::string& url, StartLock& lock) {
    const char* const token = std::getenv("DESKTOP_STARTUP_ID");
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        switch (platform::HandOverUrl(res::kMainWindowClass, url, token != nullptr ? token : "",
                                      std::max(left, std::chrono::milliseconds(0)))) {
            case platform::HandOff::HandedOver:
                return Next::Done;
            case platform::HandOff::Refused:
                std::fprintf(stderr, "tabrino: the running window did not take the address\n");
                return Next::Failed;
            case platform::HandOff::NoAnswer:
                std::fprintf(stderr, "tabrino: the running window does not answer\n");
                return Next::Failed;
            case platform::HandOff::NoWindow:
                break;
        }
        lock = StartLock::Take(res::kMainWindowClass, StartLock::Kind::Exclusive, deadline);
        if (!platform::WindowRunning(res::kMainWindowClass)) {
            return Next::StartBrowser;
        }
        // A window came up while this start waited: it gets the URL.
        lock.Release();
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "tabrino: the running window does not answer\n");
            return Next::Failed;
        }
    }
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

int ExecBrowser(std::string browser, std::vector<std::string> arguments) {
    std::vector<char*> argv{browser.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execv(browser.c_str(), argv.data());
    std::fprintf(stderr, "tabrino: cannot start %s: %s\n", browser.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}

bool IsPipe(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// The browser outlives its caller: it reads nothing from the caller, and writes nothing to a
// pipe whose reader waits for its end, as one that captures this program's output does.
void LeaveCallersStreams() {
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        return;
    }
    dup2(nothing, STDIN_FILENO);
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (IsPipe(fd)) {
            dup2(nothing, fd);
        }
    }
    close(nothing);
}

int StatusOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : EXIT_FAILURE;
}

// For a caller that is not a terminal (a desktop's launch, a link opener): the browser runs in
// a session of its own, and this process ends once its window is up, or with its status when
// it ended before that.
int StartDetached(std::string browser, const std::vector<std::string>& arguments, StartLock& lock) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return ExecBrowser(std::move(browser), arguments);
    }
    const platform::UniqueFd ours(ends[0]);
    platform::UniqueFd theirs(ends[1]);
    const pid_t child = fork();
    if (child < 0) {
        return ExecBrowser(std::move(browser), arguments);
    }
    if (child == 0) {
        setsid();
        LeaveCallersStreams();
        if (fcntl(theirs.Get(), F_SETFD, 0) == 0) {
            setenv(platform::launch::kReadyVariable, std::to_string(theirs.Get()).c_str(), 1);
        }
        _exit(ExecBrowser(std::move(browser), arguments));
    }
    theirs.Reset();
    // The browser holds the lock now, until its window can be found.
    lock.Release();
    char started = 0;
    ssize_t got = 0;
    do {
        got = recv(ours.Get(), &started, 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        return EXIT_SUCCESS;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child ? StatusOf(status) : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    // The one rule for a file named on the command line, whichever window opens it.
    const std::vector<std::string> arguments =
        WithFileUrl(GivenArguments(argc, argv), LauncherFileRules());
    const std::string url = ParseCommandLine(arguments).url;
    StartLock lock;
    if (!url.empty()) {
        switch (HandOverOrLock(url, lock)) {
            case Next::Done:
                return EXIT_SUCCESS;
            case Next::Failed:
                return EXIT_FAILURE;
            case Next::StartBrowser:
                break;
        }
    } else {
        lock = StartLock::Take(res::kMainWindowClass, StartLock::Kind::Shared,
                               Clock::now() + kPatience);
    }
    lock.HandToBrowser();
    // In a terminal the browser stays in the foreground, as browsers started there do.
    if (isatty(STDIN_FILENO)) {
        return ExecBrowser(BrowserPath(), arguments);
    }
    return StartDetached(BrowserPath(), arguments, lock);
}
