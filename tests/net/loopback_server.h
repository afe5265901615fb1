// A small HTTP server on 127.0.0.1 for the tests: a thread accepts
// connections, reads each request whole and answers it with what the test's
// handler returns. A handler may hold its answer back until the test lets it
// go, and may send it in two parts with a wait between them.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace loopback {

struct Request {
    std::string method;
    std::string target;   // the path and query of the request line
    std::string headers;  // the raw header lines
    std::string body;

    // The value of the first header of the name (exact spelling), or "".
    std::string Header(const std::string& name) const
    {
        // The match is for the name with ": " after it. The raw lines keep the line end of the
        // last header, so the search for "\r\n" finds an end for that one too. With "Host: a\r\n"
        // the key ends at 6 and the line at 7, which leaves the one character "a".
        const std::string key = name + ": ";
        size_t at = headers.find(key);
        if (at == std::string::npos) return {};
        at += key.size();
        return headers.substr(at, headers.find("\r\n", at) - at);
    }
};

// What a handler returns. Serve adds "Connection: close" and the blank line straight after head,
// so each line in head must end with "\r\n".
struct Response {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    // The answer waits for Release(hold) when not empty.
    std::string hold;
    // Sent before the rest of the body, which then waits for Release(pause).
    size_t firstPart = 0;
    std::string pause;
};

inline Response Ok(std::string body, std::string extraHeaders = {})
{
    Response response;
    // The length is taken before the body is moved away below. A body "hi" gives "Content-Length:
    // 2"; extraHeaders must bring its own line ends.
    response.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders;
    response.body = std::move(body);
    return response;
}

// One acceptor thread starts a worker for each connection, and the worker reads, records, answers
// and closes. Workers meet the test's thread in the names given to Release and in the list of
// requests, both under m_mutex. The handler runs on the workers without that lock, so it may call
// Release itself, but calls can overlap and it must guard what it shares.
class Server {
public:
    using Handler = std::function<Response(const Request&)>;

    explicit Server(Handler handler) : m_handler(std::move(handler))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 32);
        // The port was left 0 in bind, so the system chose a free one; getsockname tells which.
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, when the listener and the port are set.
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~Server()
    {
        // The order matters. The flag ends the accept loop within one poll timeout, and ReleaseAll
        // wakes the answers still held. The acceptor is joined before the loop over m_workers
        // because it is the thread that adds to them. A worker still reading ends when its client
        // has sent a whole request or closed.
        m_stopping = true;
        ReleaseAll();
        m_acceptor.join();
        for (std::thread& worker : m_workers) worker.join();
        ::close(m_listener);
    }
    // The threads hold this, so the object must stay where it is.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    uint16_t Port() const { return m_port; }

    void Release(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        // Names stay released: a Release that comes before the wait is not lost, and one call lets
        // go every answer held under the name, later ones included.
        m_released.insert(name);
        m_changed.notify_all();
    }
    std::vector<Request> Requests()
    {
        // Returns a copy, since workers may append at the same time.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void ReleaseAll()
    {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
        m_changed.notify_all();
    }

    void WaitFor(const std::string& name)
    {
        std::unique_lock lock(m_mutex);
        // Waiters for different names share one condition, so each wakes at every release and
        // checks its own name.
        m_changed.wait(lock, [&] { return m_releaseAll || m_released.count(name) != 0; });
    }

    void Accept()
    {
        while (!m_stopping) {
            pollfd waiting{m_listener, POLLIN, 0};
            // The wait is cut to 50 ms so that m_stopping is seen even when nobody connects.
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            m_workers.emplace_back([this, connection] { Serve(connection); });
        }
    }

    static bool ReadRequest(int connection, Request* request)
    {
        std::string data;
        char chunk[4096];
        size_t headerEnd = std::string::npos;
        size_t bodyLength = 0;
        while (true) {
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    // Keeps the line end of the last header, which Request::Header relies on.
                    const std::string head = data.substr(0, headerEnd + 2);
                    const size_t lineEnd = head.find("\r\n");
                    const std::string line = head.substr(0, lineEnd);
                    request->method = line.substr(0, line.find(' '));
                    // The target lies between the first and the last space: in "GET /a?b=1
                    // HTTP/1.1" these are at 3 and 10, so 6 characters from 4.
                    request->target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
                    request->headers = head.substr(lineEnd + 2);
                    for (const char* name : {"Content-Length: ", "content-length: "}) {
                        const size_t at = head.find(name);
                        // Both spellings are 16 characters long with the colon and space. Without
                        // the header the length stays 0 and the request ends at the blank line.
                        if (at != std::string::npos) bodyLength = std::strtoul(head.c_str() + at + 16, nullptr, 10);
                    }
                }
            }
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) {
                request->body = data.substr(headerEnd + 4, bodyLength);
                return true;
            }
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            // The peer closed or failed before the request was whole; Serve then closes without
            // recording or answering it.
            if (got <= 0) return false;
            data.append(chunk, static_cast<size_t>(got));
        }
    }

    static void SendAll(int connection, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a send to a client that has gone into an error instead of a
            // SIGPIPE that would end the test program. The system may take only a part, so the
            // loop goes on from there.
            const ssize_t put = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) return;
            sent += static_cast<size_t>(put);
        }
    }

    void Serve(int connection)
    {
        Request request;
        if (ReadRequest(connection, &request)) {
            {
                std::lock_guard lock(m_mutex);
                // Recorded before the handler runs, so a test can see the request in Requests()
                // while its answer is still held.
                m_requests.push_back(request);
            }
            const Response response = m_handler(request);
            if (!response.hold.empty()) WaitFor(response.hold);
            const std::string head = response.head + "Connection: close\r\n\r\n";
            if (response.firstPart > 0) {
                SendAll(connection, head + response.body.substr(0, response.firstPart));
                WaitFor(response.pause);
                SendAll(connection, response.body.substr(response.firstPart));
            } else {
                SendAll(connection, head + response.body);
            }
        }
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }

    Handler m_handler;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_released;
    bool m_releaseAll = false;
    std::vector<Request> m_requests;
};

// A loopback port that refuses connections: bound but never listening, and
// held while the object lives, so no other test's server can take it.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port stays 0 when either call fails.
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    uint16_t Port() const { return m_port; }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

}  // namespace loopback
