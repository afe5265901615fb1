/*
 * Runs a one-connection TCP server on a background thread. StartCompanion binds and listens on the
 * caller's thread, so a port failure is reported at once; the thread then accepts one peer, greets
 * it, drops packets until one carries the configuration, and replies with the stored update. The
 * single instance lives in s_companion, and destroying it is what stops the thread.
 */
#include "tests/showcase/showcase_companion.h"

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace showcase {

namespace {

// How long the companion waits, in 10 ms polls, for the runner.
constexpr int kIdlePolls = 500;

class Companion {
public:
    explicit Companion(std::string update) : m_update(std::move(update)) {}
    // The flag must be set before the join, or the join would wait on Serve's last loop forever.
    // The listening socket closes only after the join, because the thread still uses it; after a
    // failed Start there is no thread to join.
    ~Companion()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) close(m_listen);
    }

    bool Start(uint16_t port)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 1) != 0)
            return false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

private:
    // About 5 s in all (500 polls of 10 ms), counted afresh on each call, so Read allows that long
    // per chunk. A hang-up also returns true, and recv then reports it.
    bool Wait(int handle)
    {
        pollfd entry{handle, POLLIN, 0};
        for (int i = 0; i < kIdlePolls && !m_stop; ++i)
            if (poll(&entry, 1, 10) > 0) return true;
        return false;
    }

    // Every byte asked for, or false.
    bool Read(int handle, void* data, size_t length)
    {
        auto* at = static_cast<uint8_t*>(data);
        while (length > 0) {
            if (!Wait(handle)) return false;
            const ssize_t got = recv(handle, at, length, 0);
            if (got <= 0) return false;
            at += got;
            length -= static_cast<size_t>(got);
        }
        return true;
    }

    // One packet: a u32 little-endian length and that much JSON text.
    static bool Send(int handle, const std::string& text)
    {
        const auto length = static_cast<uint32_t>(text.size());
        std::string packet(4, '\0');
        // Lowest byte first: a length of 300 goes out as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) packet[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
        packet += text;
        return send(handle, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
    }

    void Serve()
    {
        if (!Wait(m_listen)) return;
        const int peer = accept(m_listen, nullptr, nullptr);
        if (peer < 0) return;
        bool ok = Send(peer, R"({"type": "connected"})");
        // Until the runner has sent its configuration: then the update.
        while (ok && !m_stop) {
            uint8_t size[4];
            if (!Read(peer, size, 4)) break;
            const uint32_t length = size[0] | size[1] << 8 | size[2] << 16 | static_cast<uint32_t>(size[3]) << 24;
            // Checked before the buffer is allocated, so a bad length cannot demand gigabytes.
            if (length > 65536) break;
            std::string text(length, '\0');
            if (!Read(peer, text.data(), length)) break;
            if (text.find("\"type\":\"config\"") != std::string::npos) {
                Send(peer, m_update);
                break;
            }
        }
        // Holds the connection until told to stop.
        while (!m_stop) poll(nullptr, 0, 10);
        close(peer);
    }

    std::string m_update;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::unique_ptr<Companion> s_companion;

}  // namespace

bool StartCompanion(uint16_t port, const std::string& update)
{
    // The assignment destroys an earlier companion, which frees its port before Start binds.
    s_companion = std::make_unique<Companion>(update);
    if (s_companion->Start(port)) return true;
    s_companion.reset();
    return false;
}

void StopCompanion() { s_companion.reset(); }

}  // namespace showcase
