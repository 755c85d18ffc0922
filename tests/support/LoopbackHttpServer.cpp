// Loopback HTTP server for tests.
#include "tests/support/LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace testing_support {
namespace {

// Held as a function-local static in ListenOnLoopback, so WSAStartup runs once on the first listen
// and WSACleanup runs at process exit.
struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockUser() { ::WSACleanup(); }
};

// Binding to port 0 lets the system choose a free port; getsockname then reads back the one
// chosen.
SOCKET ListenOnLoopback(int* port) {
    static WinsockUser winsock;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0) {
        ::closesocket(s);
        throw std::runtime_error("bind/listen failed");
    }
    int length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return s;
}

// Only the listed statuses get their usual phrase; any other, such as 400, is sent as "400
// Status".
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

// The listener and port are set up before the thread starts, so Serve never sees an invalid socket
// and Port() is ready when the constructor returns.
LoopbackHttpServer::LoopbackHttpServer(std::function<HttpReply(const std::string&)> handler)
    : m_handler(std::move(handler)) {
    m_listener = ListenOnLoopback(&m_port);
    m_thread = std::thread([this] { Serve(); });
}

// The order matters. Setting m_stopping first makes Serve's loop end. Closing the listener fails a
// blocked accept. Shutting down the open connection ends a recv waiting on a silent client. Only
// after join are the held silent connections closed.
LoopbackHttpServer::~LoopbackHttpServer() {
    m_stopping = true;
    ::closesocket(m_listener);
    // A client (the browser) may hold a connection open without a request.
    const SOCKET current = m_current.exchange(INVALID_SOCKET);
    if (current != INVALID_SOCKET) ::shutdown(current, SD_BOTH);
    m_thread.join();
    for (SOCKET s : m_silent) ::closesocket(s);
}

std::vector<std::string> LoopbackHttpServer::Targets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

// Binds a fresh port and closes it again, so connecting to it right after should be refused.
int LoopbackHttpServer::ClosedPort() {
    int port = 0;
    SOCKET s = ListenOnLoopback(&port);
    ::closesocket(s);
    return port;
}

// Connections are served one at a time on this thread; accept fails once the listener is closed,
// which ends the loop.
void LoopbackHttpServer::Serve() {
    while (!m_stopping) {
        SOCKET client = ::accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) break;
        m_current = client;
        // Covers the destructor running between accept and storing m_current: its exchange would
        // miss this socket, so it is shut down here to keep Handle from blocking.
        if (m_stopping) ::shutdown(client, SD_BOTH);
        Handle(client);
        m_current = INVALID_SOCKET;
    }
}

// Reads only until the blank line that ends the headers, or until the peer closes; any request
// body is ignored.
void LoopbackHttpServer::Handle(SOCKET client) {
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<size_t>(n));
    }
    // The target is the text between the first two spaces, so "GET /a?b HTTP/1.1" gives "/a?b". A
    // line without two spaces gives an empty target, which is still recorded and passed to the
    // handler.
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? std::string::npos : request.find(' ', start + 1);
    const std::string target = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets.push_back(target);
    }
    const HttpReply reply = m_handler(target);
    // The connection is kept open and unanswered; the destructor closes it.
    if (reply.neverAnswer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_silent.push_back(client);
        return;
    }
    // The extra headers go just before the blank line, so each must end in CR LF. Content-Length
    // and Connection: close let the browser see where the reply ends.
    const std::string response = "HTTP/1.0 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                                 "\r\nContent-Type: text/html\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" + reply.headers +
                                 "\r\n" + reply.body;
    ::send(client, response.data(), static_cast<int>(response.size()), 0);
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
}

}  // namespace testing_support
