// What the socket tests share: a fixture that records network events and
// the debug console, a clock the test moves by hand, plain POSIX peers on
// 127.0.0.1 for the other end, and bounded step loops (no sleep decides an
// outcome: loops wait on the sockets and give up after a fixed count).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/events/async_events.h"
#include "runner/net/network.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/script/builtin_table.h"
#include "tests/support/async_event_log.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace socket_test {

inline int64_t g_FakeNow = 1000000;
inline int64_t FakeClock() { return g_FakeNow; }

// A plain socket on the test's side.
class Peer {
public:
    Peer() = default;
    explicit Peer(int handle) : m_handle(handle) {}
    ~Peer() { Close(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    Peer(Peer&& other) noexcept : m_handle(other.m_handle) { other.m_handle = -1; }
    Peer& operator=(Peer&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_handle = other.m_handle;
            other.m_handle = -1;
        }
        return *this;
    }

    // A blocking TCP connection to 127.0.0.1 at the port; -1 handle on failure.
    static Peer ConnectTo(uint16_t port)
    {
        const int handle = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(handle);
            return Peer(-1);
        }
        return Peer(handle);
    }
    int Handle() const { return m_handle; }
    void Close()
    {
        if (m_handle >= 0) close(m_handle);
        m_handle = -1;
    }
    bool Send(const std::vector<uint8_t>& bytes) const
    {
        return send(m_handle, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads what arrives within the wait (a few seconds at most); stops at
    // `count` bytes or when the other side closed.
    std::string Receive(size_t count, bool* closed = nullptr) const
    {
        std::string bytes;
        if (closed != nullptr) *closed = false;
        for (int tries = 0; tries < 500 && bytes.size() < count; ++tries) {
            pollfd entry{m_handle, POLLIN, 0};
            if (poll(&entry, 1, 10) <= 0) continue;
            char chunk[256];
            const ssize_t got = recv(m_handle, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (got <= 0) {
                if (closed != nullptr) *closed = true;
                break;
            }
            bytes.append(chunk, static_cast<size_t>(got));
        }
        return bytes;
    }
    // True when the other side closed within the wait.
    bool SeesClose() const
    {
        bool closed = false;
        Receive(1 << 20, &closed);
        return closed;
    }

private:
    int m_handle = -1;
};

// Built-in arguments from numbers of any type and values.
inline test_support::BuiltinArg Arg(const qwl::Value& value) { return value; }
template <typename Number>
test_support::BuiltinArg Arg(Number number)
{
    return static_cast<double>(number);
}
template <typename... Values>
std::vector<test_support::BuiltinArg> Args(const Values&... values)
{
    return {Arg(values)...};
}

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

inline std::vector<uint8_t> Packet(const std::string& payload)
{
    std::vector<uint8_t> bytes = Words({kPacketMagic, kPacketHeaderSize, static_cast<uint32_t>(payload.size())});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline std::vector<uint8_t> Answer()
{
    return Words({kHandshakeAnswerWord1, kHandshakeAnswerWord2, kHandshakeAnswerSize, 0});
}

class SocketTest : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    SocketTest()
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_console;
        g_FakeNow = 1000000;
    }
    ~SocketTest() override
    {
        FreeAllSockets();
        g_NetworkClock = nullptr;
        g_DebugConsole = m_savedConsole;
    }

    // One network step and the asynchronous phase that hands out its events.
    void Step()
    {
        Network_ProcessAll();
        AsyncEvent_ProcessRequests();
    }
    // Steps until the condition holds, waiting a little on the sockets
    // between steps; false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            Step();
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        return false;
    }
    // The events of a type seen so far.
    std::vector<test_support::SeenEvent> EventsOfType(int type) const
    {
        std::vector<test_support::SeenEvent> found;
        for (const auto& event : m_log.Seen())
            if (event.subtype == 68 && event["type"] == std::to_string(type)) found.push_back(event);
        return found;
    }
    bool HasEventOfType(int type, size_t count = 1) const { return EventsOfType(type).size() >= count; }

    static uint16_t ServerPort(int32_t server)
    {
        return static_cast<uint16_t>(Socket_Slot(server)->server->m_listener->m_port);
    }
    static ovSocket* SocketAt(int32_t id) { return Socket_Slot(id)->socket; }
    // A buffer holding the bytes.
    static int32_t BufferOf(const std::string& bytes, int32_t size = -1)
    {
        const int32_t index = Buffer_Create(size < 0 ? static_cast<int32_t>(bytes.size()) : size, BUFFER_FIXED, 1);
        std::memcpy(Buffer_Get(index)->Data(), bytes.data(), bytes.size());
        return index;
    }
    static qwl::Value Text(const char* text)
    {
        qwl::Value value;
        RValue_InitString(value.get(), text);
        return value;
    }
    // A server made by the built-in on a port the system picks.
    int32_t Server(bool raw, int32_t maxClients = 10)
    {
        return static_cast<int32_t>(Num(raw ? "network_create_server_raw" : "network_create_server", Args(0, 0, maxClients)));
    }
    // A client of ours joined to one of our servers through the handshake; the
    // server's row for the connection through `row`.
    int32_t ConnectedClient(int32_t server, int32_t* row)
    {
        const size_t before = EventsOfType(1).size();
        const int32_t client = static_cast<int32_t>(Num("network_create_socket", Args(0)));
        const double connected = Num("network_connect", Args(client, Text("127.0.0.1"), ServerPort(server)));
        EXPECT_EQ(connected, 0.0) << m_console.text;
        EXPECT_TRUE(StepUntil([&] { return HasEventOfType(1, before + 1); }));
        *row = EventsOfType(1).empty() ? -1 : std::stoi(EventsOfType(1).back()["socket"]);
        return client;
    }

    test_support::CapturingConsole m_console;
    test_support::AsyncEventLog m_log;
    tagIConsole* m_savedConsole = nullptr;
};

}  // namespace socket_test
