#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // sent besides the usual ones
    // Waits this long before answering.
    std::chrono::milliseconds delay{0};
    // Answers only once ReleaseHeld() is called or the server stops.
    bool hold = false;
};

// A small HTTP/1.1 server on 127.0.0.1 at a port the system picks, for tests: a table of
// path -> response, one thread per connection, every request path logged.
class HttpServer {
  public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Listening() const { return listenFd >= 0; }
    int Port() const { return port; }
    std::string Url(const std::string& path) const;

    // A path with a query matches its own entry first, then the path without the query.
    void Route(const std::string& path, HttpResponse response);
    void RouteHtml(const std::string& path, const std::string& html);

    std::vector<std::string> RequestedPaths() const;
    int RequestCount(const std::string& path) const;
    void ReleaseHeld();

    // An address on a port where nothing listens: a load of it is refused.
    static std::string ClosedPortUrl(const std::string& path);

  private:
    void AcceptLoop();
    void Serve(int fd);
    HttpResponse Lookup(const std::string& target) const;
    // Waits for a held or delayed answer; false when the server stops first.
    bool WaitToAnswer(const HttpResponse& response);

    int listenFd = -1;
    int port = 0;
    int wakeFds[2] = {-1, -1};
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, HttpResponse> routes;
    std::vector<std::string> requested;
    std::vector<std::thread> connections;
    bool released = false;
    bool stopping = false;
};

}  // namespace testsupport
