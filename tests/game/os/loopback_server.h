// A small plain-HTTP server on 127.0.0.1 for the update check's tests: it
// answers every request with one canned reply, on a thread of the test
// process (a forked game run reaches it while the parent waits).
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace loopback {

struct Reply {
    int status = 200;
    std::string body;
    // A pause after the first half of the body, so that the body arrives over
    // several steps.
    int pauseMilliseconds = 0;
    // A wait before anything is sent.
    int delayMilliseconds = 0;
    // When set, the second half of the body waits (up to 30 s) until this
    // file exists: the game run says when it has seen the first half.
    std::string releaseFile;
};

class Server {
public:
    explicit Server(Reply reply) : m_reply(std::move(reply))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        // The tests fork a game run next: wait until the thread has started
        // and sits in accept(), so that no allocation of its start is under
        // way in the forked copy (the sanitizer's allocator would stay
        // locked there).
        while (!m_serving.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server()
    {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        if (m_thread.joinable()) m_thread.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return m_port; }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Requests() const { return m_requests.load(); }
    // The request line of the first request; empty before it arrived.
    std::string RequestLine() const { return m_lineReady.load() ? m_requestLine : std::string(); }

private:
    void Serve()
    {
        m_serving = true;
        for (;;) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0) return;
            ++m_requests;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            if (!m_lineReady.load()) {
                m_requestLine = request.substr(0, request.find("\r\n"));
                m_lineReady = true;
            }
            if (m_reply.delayMilliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_reply.delayMilliseconds));
            const std::string& body = m_reply.body;
            const std::string head =
                "HTTP/1.1 " + std::to_string(m_reply.status) +
                " Reply\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n";
            const bool split = m_reply.pauseMilliseconds > 0 || !m_reply.releaseFile.empty();
            const size_t half = split ? body.size() / 2 : body.size();
            Send(connection, head + body.substr(0, half));
            if (half < body.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_reply.pauseMilliseconds));
                for (int waited = 0; !m_reply.releaseFile.empty() && waited < 6000; ++waited) {
                    if (access(m_reply.releaseFile.c_str(), F_OK) == 0) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                Send(connection, body.substr(half));
            }
            close(connection);
        }
    }

    static void Send(int connection, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    Reply m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_lineReady{false};
    std::atomic<bool> m_serving{false};
    std::string m_requestLine;
};

// A loopback port nobody listens on: a connection to it is refused.
inline int ClosedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

}  // namespace loopback
