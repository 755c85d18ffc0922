// A tiny HTTP/1.0 server on 127.0.0.1 and a port the system picks, for tests.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpReply {
    int status = 200;
    std::string body;
    std::string headers;       // extra header lines, each ending in CR LF
    bool neverAnswer = false;  // accept, read, and keep the connection silent
};

class LoopbackHttpServer {
public:
    // The handler sees the request target ("/path?query") and picks the reply.
    explicit LoopbackHttpServer(std::function<HttpReply(const std::string& target)> handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Targets() const;

    // A port that was just free and has nothing listening on it.
    static int ClosedPort();

private:
    void Serve();
    void Handle(SOCKET client);

    std::function<HttpReply(const std::string&)> m_handler;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<SOCKET> m_silent;
    std::atomic<SOCKET> m_current{INVALID_SOCKET};  // the connection being read, closed to stop
    std::thread m_thread;
};

}  // namespace testing_support
