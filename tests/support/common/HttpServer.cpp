/*
 * Serves prepared HTTP responses on a loopback port, with one thread accepting connections and a
 * further thread for each connection. A connection carries one request: its head is read, its
 * target recorded and looked up, and the answer sent after the delay or hold the response asks
 * for. One mutex guards the routes, the recorded targets, the connection threads and the flags.
 * Stopping reaches threads blocked in poll through a pipe, and those waiting to answer through a
 * condition variable.
 */
#include "tests/support/common/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace testsupport {
namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Port 0 lets the system pick a free port, which getsockname then reads back. On failure port is
// left as it was and -1 is returned.
int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The request head, up to the blank line; empty when the peer went away first.
// The request's head; nothing once wake is readable: the engine may open a connection ahead of
// a load that never comes, and a stopping server does not wait for it.
std::string ReadHead(int fd, int wake) {
    std::string head;
    std::array<char, 4096> buffer{};
    // Searches all that has arrived, since the blank line may be split between two reads. A head
    // that reaches the limit without one is returned as it is.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
        std::array<pollfd, 2> watched = {{{fd, POLLIN, 0}, {wake, POLLIN, 0}}};
        // The wake pipe counts before the request, so a stopping server drops even a connection
        // with data ready.
        if (poll(watched.data(), watched.size(), -1) < 0 || (watched[1].revents & POLLIN) != 0) {
            return {};
        }
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            return {};
        }
        head.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return head;
}

// "GET /path HTTP/1.1" -> "/path"
std::string TargetOf(const std::string& head) {
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 are taken: "/a".
    // For an empty head first + 1 wraps to 0, the second search fails as well, and the result is
    // empty.
    const auto first = head.find(' ');
    const auto second = head.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
        return {};
    }
    return head.substr(first + 1, second - first - 1);
}

void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone into an error; SIGPIPE would by default end the test program.
        const ssize_t wrote = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

HttpServer::HttpServer() {
    listenFd = ListenOnLoopback(port);
    if (listenFd < 0 || pipe2(wakeFds, O_CLOEXEC) != 0) {
        return;
    }
    acceptor = std::thread([this] { AcceptLoop(); });
}

// The order matters: set the flag, wake all waiters, join the acceptor so that no connection is
// added any more, join the connections, and only then close the descriptors those threads poll.
HttpServer::~HttpServer() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (wakeFds[1] >= 0) {
        // Nobody reads this byte, so the pipe stays readable and wakes the acceptor and every
        // connection still in ReadHead.
        [[maybe_unused]] const auto wrote = write(wakeFds[1], "x", 1);
    }
    if (acceptor.joinable()) {
        acceptor.join();
    }
    std::vector<std::thread> running;
    {
        const std::lock_guard lock(mutex);
        // Taken out under the lock but joined without it: Serve locks the same mutex, and joining
        // while holding it would deadlock.
        running.swap(connections);
    }
    for (auto& connection : running) {
        connection.join();
    }
    for (const int fd : {listenFd, wakeFds[0], wakeFds[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void HttpServer::Route(const std::string& path, HttpResponse response) {
    const std::lock_guard lock(mutex);
    routes[path] = std::move(response);
}

void HttpServer::RouteHtml(const std::string& path, const std::string& html) {
    HttpResponse response;
    response.body = html;
    Route(path, std::move(response));
}

std::vector<std::string> HttpServer::RequestedPaths() const {
    const std::lock_guard lock(mutex);
    return requested;
}

// Compares whole targets, query included: "/a?x=1" does not count for "/a".
int HttpServer::RequestCount(const std::string& path) const {
    const std::lock_guard lock(mutex);
    return static_cast<int>(std::count(requested.begin(), requested.end(), path));
}

void HttpServer::ReleaseHeld() {
    {
        const std::lock_guard lock(mutex);
        // Stays set, so responses with hold that are requested later do not wait either.
        released = true;
    }
    changed.notify_all();
}

std::string HttpServer::ClosedPortUrl(const std::string& path) {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    if (fd < 0) {
        return {};
    }
    // Closed again at once: the system does not hand the port out again soon.
    close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void HttpServer::AcceptLoop() {
    while (true) {
        std::array<pollfd, 2> watched = {{{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}}};
        if (poll(watched.data(), watched.size(), -1) < 0 || (watched[1].revents & POLLIN) != 0) {
            return;
        }
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const std::lock_guard lock(mutex);
        // The destructor sets the flag under this mutex, so a connection accepted just then is
        // closed here instead of getting a thread.
        if (stopping) {
            close(fd);
            return;
        }
        connections.emplace_back([this, fd] { Serve(fd); });
    }
}

// An exact match goes first, then the target without its query: "/a?x=1" falls back to "/a" unless
// it has a route of its own. Returns a copy, so the caller can wait and send without the lock
// while routes change.
HttpResponse HttpServer::Lookup(const std::string& target) const {
    const std::lock_guard lock(mutex);
    auto found = routes.find(target);
    if (found == routes.end()) {
        found = routes.find(target.substr(0, target.find('?')));
    }
    if (found != routes.end()) {
        return found->second;
    }
    HttpResponse missing;
    missing.status = 404;
    missing.contentType = "text/plain";
    missing.body = "not found";
    return missing;
}

// Delay and hold add up: the delay runs out first, then the hold waits for ReleaseHeld. Both end
// early when the server stops, and false then means that no answer is to be sent.
bool HttpServer::WaitToAnswer(const HttpResponse& response) {
    std::unique_lock lock(mutex);
    if (response.delay.count() > 0) {
        changed.wait_for(lock, response.delay, [this] { return stopping; });
    }
    if (response.hold) {
        changed.wait(lock, [this] { return stopping || released; });
    }
    return !stopping;
}

void HttpServer::Serve(int fd) {
    const std::string head = ReadHead(fd, wakeFds[0]);
    const std::string target = TargetOf(head);
    if (!target.empty()) {
        {
            const std::lock_guard lock(mutex);
            // Recorded before the wait, so a test can see that a held request has arrived before
            // it releases it.
            requested.push_back(target);
        }
        const HttpResponse response = Lookup(target);
        if (WaitToAnswer(response)) {
            // Connection: close fits the single request served here, and no-store keeps the client
            // from answering a repeated load from its cache, which RequestCount would miss.
            std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " +
                                 Reason(response.status) +
                                 "\r\nContent-Type: " + response.contentType +
                                 "\r\nContent-Length: " + std::to_string(response.body.size()) +
                                 "\r\nCache-Control: no-store\r\nConnection: close\r\n";
            for (const auto& [name, value] : response.headers) {
                answer += name + ": " + value + "\r\n";
            }
            SendAll(fd, answer + "\r\n" + response.body);
        }
    }
    close(fd);
}

}  // namespace testsupport
