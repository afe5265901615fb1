// The cost of a send: game code's network_send_packet over TCP and
// network_send_udp (plain and with reliable datagrams) of 64-byte payloads,
// called through the built-in table as compiled code calls them, beside a
// bare C loop that makes the same system call per packet with the same
// bytes: the engine header in front, or the reliable header with its CRC-32,
// a kept copy of the datagram and the time it went. The two alternate in
// batches within each iteration, so that both meet the same machine; the
// counters give both rates and runner / bare. ENet's sends of the same
// payload (one flush a packet, so one system call each) are measured apart,
// for information only.
#include <benchmark/benchmark.h>

#include <enet/enet.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/checksums.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/shell/shell_reset.h"

namespace {

constexpr int kPayload = 64;
constexpr int kBatch = 128;
using Clock = std::chrono::steady_clock;

// A built-in call with its arguments made once and its result kept.
class BuiltinCall {
public:
    BuiltinCall(const char* name, std::initializer_list<double> numbers, int textAt = -1, const char* text = nullptr)
    {
        Builtin_Find(name, &m_index);
        m_values.resize(numbers.size());
        size_t i = 0;
        for (double number : numbers) {
            if (static_cast<int>(i) == textAt)
                RValue_InitString(&m_values[i], text);
            else
                RValue_InitReal(&m_values[i], number);
            ++i;
        }
        for (RValue& value : m_values) m_pointers.push_back(&value);
        RValue_InitUndefined(&m_result);
    }
    ~BuiltinCall()
    {
        for (RValue& value : m_values) RValue_Release(&value);
        RValue_Release(&m_result);
    }
    BuiltinCall(const BuiltinCall&) = delete;
    BuiltinCall& operator=(const BuiltinCall&) = delete;

    double operator()()
    {
        Builtin_Call(nullptr, nullptr, &m_result, static_cast<int32_t>(m_pointers.size()), m_index, m_pointers.data());
        return RValue_AsReal(&m_result);
    }

private:
    int32_t m_index = -1;
    std::vector<RValue> m_values;
    std::vector<RValue*> m_pointers;
    RValue m_result;
};

// A fresh runner with its built-ins registered; the connect's lines go nowhere.
void Prepare()
{
    static DummyConsole s_quiet;
    Runner_ResetForTests();
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    g_DebugConsole = &s_quiet;
}

double Call(const char* name, std::initializer_list<double> numbers, int textAt = -1, const char* text = nullptr)
{
    BuiltinCall call(name, numbers, textAt, text);
    return call();
}

// 127.0.0.1 as the runner's dual-stack sockets reach it.
sockaddr_in6 Loopback(uint16_t port)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
    return address;
}

// A plain UDP receiver on 127.0.0.1 and its port.
int Receiver(uint16_t* port)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return handle;
}

// Everything waiting on a socket, each datagram or read handed to `seen`.
template <typename Seen>
void Drain(int handle, Seen seen)
{
    static uint8_t bytes[65536];
    for (ssize_t got; (got = recv(handle, bytes, sizeof bytes, MSG_DONTWAIT)) > 0;) seen(bytes, got);
}
void Drain(int handle)
{
    Drain(handle, [](const uint8_t*, ssize_t) {});
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Batches of the runner's sends and of the bare loop's in turn, each timed
// alone and followed by `drain` (not timed). The iteration's time is the
// runner's batch; the counters give both rates from the median batch of
// each, and the median of the iterations' ratios, which a batch the machine
// interrupted does not move.
template <typename Runner, typename Bare, typename AfterBatch>
void SideBySide(benchmark::State& state, Runner runner, Bare bare, AfterBatch drain)
{
    std::vector<double> runnerBatches;
    std::vector<double> bareBatches;
    bool failed = false;
    auto timed = [&](auto& send) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) failed |= !send();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        drain();
        return seconds;
    };
    for (auto _ : state) {
        // Turns taken in both orders, so that neither side always follows the other.
        if (runnerBatches.size() % 2 == 0) {
            runnerBatches.push_back(timed(runner));
            bareBatches.push_back(timed(bare));
        } else {
            bareBatches.push_back(timed(bare));
            runnerBatches.push_back(timed(runner));
        }
        state.SetIterationTime(runnerBatches.back());
    }
    if (failed) state.SkipWithError("a send did not go whole");
    state.SetItemsProcessed(state.iterations() * kBatch);
    // The ratio of each iteration's two batches, measured next to each other.
    std::vector<double> ratios;
    for (size_t i = 0; i < runnerBatches.size(); ++i) ratios.push_back(bareBatches[i] / runnerBatches[i]);
    state.counters["runner_per_s"] = kBatch / Median(runnerBatches);
    state.counters["bare_per_s"] = kBatch / Median(bareBatches);
    state.counters["runner_over_bare"] = Median(ratios);
}

void WriteEngineHeader(uint8_t* bytes)
{
    Net_WriteU32(bytes, kPacketMagic);
    Net_WriteU32(bytes + 4, kPacketHeaderSize);
    Net_WriteU32(bytes + 8, kPayload);
}

// `congestion` names the connection's congestion control; null keeps the system's.
void SendPacket(benchmark::State& state, const char* congestion)
{
    Prepare();
    const int32_t server = Network_CreateServer(SOCKET_KIND_TCP, 0, 4, false);
    const auto port = static_cast<uint16_t>(Socket_Slot(server)->server->m_listener->m_port);
    const auto client = static_cast<int32_t>(Call("network_create_socket", {SOCKET_KIND_TCP}));
    // A blocking connect serves the server's side of the handshake while it waits.
    if (Call("network_connect", {static_cast<double>(client), 0, static_cast<double>(port)}, 1, "127.0.0.1") != 0)
        state.SkipWithError("no connection");
    int serverSide = -1;
    for (int32_t id = 0; id < kSocketTableSize; ++id)
        if (Socket_Slot(id)->serverClient) serverSide = Socket_Slot(id)->socket->m_handle;
    const int32_t buffer = Buffer_Create(kPayload, BUFFER_FIXED, 1);
    std::memset(Buffer_Get(buffer)->Data(), 0x5a, kPayload);
    BuiltinCall sendPacket("network_send_packet", {static_cast<double>(client), static_cast<double>(buffer), kPayload});

    // The bare loop sends on the same connection, so that both meet the same
    // peer and the same state of the connection. A congestion control that
    // paces (BBR, where it is the system's default) holds sends back and
    // merges them into fewer segments, so that a send costs the system far
    // less than one that leaves at once (cubic); both are measured.
    const int bare = Socket_Slot(client)->socket->m_handle;
    if (congestion != nullptr &&
        setsockopt(bare, IPPROTO_TCP, TCP_CONGESTION, congestion, static_cast<socklen_t>(std::strlen(congestion))) != 0)
        state.SkipWithError("the system does not offer that congestion control");
    uint8_t packet[kPacketHeaderSize + kPayload];
    const uint8_t* payload = Buffer_Get(buffer)->Data();

    SideBySide(
        state, [&] { return sendPacket() == kPacketHeaderSize + kPayload; },
        [&] {
            WriteEngineHeader(packet);
            std::memcpy(packet + kPacketHeaderSize, payload, kPayload);
            return send(bare, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
        },
        [&] { Drain(serverSide); });
    Buffer_Free(buffer);
    FreeAllSockets();
}

void SendUdp(benchmark::State& state, bool reliable)
{
    Prepare();
    uint16_t port = 0;
    const int receiver = Receiver(&port);
    const auto socketId = static_cast<int32_t>(Call("network_create_socket", {SOCKET_KIND_UDP}));
    if (reliable) Call("network_set_config", {2, static_cast<double>(socketId)});
    const int32_t buffer = Buffer_Create(kPayload, BUFFER_FIXED, 1);
    std::memset(Buffer_Get(buffer)->Data(), 0x5a, kPayload);
    BuiltinCall sendUdp("network_send_udp",
                     {static_cast<double>(socketId), 0, static_cast<double>(port), static_cast<double>(buffer), kPayload}, 1, "127.0.0.1");

    // The bare loop sends from the same socket.
    const int bare = Socket_Slot(socketId)->socket->m_handle;
    const sockaddr_in6 to = Loopback(port);
    const uint8_t* payload = Buffer_Get(buffer)->Data();
    uint8_t datagram[kRelyHeaderSize + kPayload];
    // The bare loop's bookkeeping for reliable datagrams: each datagram kept
    // with its sequence number, peer and time until the batch's end.
    struct Kept {
        uint32_t sequence;
        uint8_t bytes[kRelyHeaderSize + kPayload];
        sockaddr_in6 to;
        int64_t sent;
    };
    std::vector<Kept> kept(kBatch);
    size_t keptCount = 0;
    uint32_t sequence = 1;

    auto bareSend = [&] {
        if (!reliable) {
            WriteEngineHeader(datagram);
            std::memcpy(datagram + kPacketHeaderSize, payload, kPayload);
            return sendto(bare, datagram, kPacketHeaderSize + kPayload, MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to) == kPacketHeaderSize + kPayload;
        }
        const uint32_t number = sequence++;
        Net_WriteU32(datagram + 4, RELY_KIND_RELIABLE);
        Net_WriteU32(datagram + 8, number);
        std::memcpy(datagram + kRelyHeaderSize, payload, kPayload);
        Net_WriteU32(datagram, ~static_cast<uint32_t>(crc32_z(0, datagram + 4, sizeof datagram - 4)));
        const bool whole = sendto(bare, datagram, sizeof datagram, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to) == sizeof datagram;
        Kept& entry = kept[keptCount++ % kept.size()];
        entry.sequence = number;
        std::memcpy(entry.bytes, datagram, sizeof datagram);
        entry.to = to;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        entry.sent = static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
        return whole;
    };
    const int expected = reliable ? kPayload : kPacketHeaderSize + kPayload;

    // Between batches the receiver acknowledges what the runner sent, so that
    // its resend queue holds a batch at most, as with a peer that answers.
    std::vector<uint8_t> acks;
    uint32_t ackSequence = 1;
    auto afterBatch = [&] {
        acks.assign(kRelyHeaderSize, 0);
        Drain(receiver, [&](const uint8_t* bytes, ssize_t length) {
            if (!reliable || length < kRelyHeaderSize || (bytes[4] != RELY_KIND_RELIABLE && bytes[4] != RELY_KIND_ACKS))
                return;
            acks.insert(acks.end(), bytes + 8, bytes + 12);
        });
        keptCount = 0;
        if (!reliable || acks.size() == kRelyHeaderSize) return;
        acks[4] = RELY_KIND_ACKS;
        Net_WriteU32(acks.data() + 8, ackSequence++);
        Net_WriteU32(acks.data(), CRC32_Buffer(acks.data() + 4, static_cast<int64_t>(acks.size()) - 4));
        int32_t size = 0;
        Rely_Unpack(socketId, acks.data(), static_cast<int32_t>(acks.size()), "127.0.0.1", port, &size);
    };
    SideBySide(
        state, [&] { return sendUdp() == expected; }, bareSend, afterBatch);
    if (reliable && Rely_PendingResends() > 2 * kBatch) state.SkipWithError("the resend queue kept growing");
    close(receiver);
    Buffer_Free(buffer);
    FreeAllSockets();
}

void SendUdpPlain(benchmark::State& state) { SendUdp(state, false); }
void SendUdpReliable(benchmark::State& state) { SendUdp(state, true); }

// ENet: one 64-byte packet sent and flushed at a time; the server host is
// serviced between batches (its acknowledgements, for reliable packets).
void Enet(benchmark::State& state, uint32_t flags)
{
    enet_initialize();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server->address.port;
    ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
    ENetEvent event;
    auto pump = [&] {
        while (enet_host_service(client, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        while (enet_host_service(server, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    };
    for (int i = 0; i < 1000 && peer->state != ENET_PEER_STATE_CONNECTED; ++i) pump();
    uint8_t payload[kPayload];
    std::memset(payload, 0x5a, sizeof payload);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            enet_peer_send(peer, 0, enet_packet_create(payload, sizeof payload, flags));
            enet_host_flush(client);
        }
        const double batch = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += batch;
        state.SetIterationTime(batch);
        pump();
    }
    const double sends = static_cast<double>(state.iterations()) * kBatch;
    state.SetItemsProcessed(static_cast<int64_t>(sends));
    state.counters["enet_per_s"] = sends / seconds;
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
}

void EnetUnreliable(benchmark::State& state) { Enet(state, 0); }
void EnetReliable(benchmark::State& state) { Enet(state, ENET_PACKET_FLAG_RELIABLE); }

}  // namespace

BENCHMARK_CAPTURE(SendPacket, cubic, "cubic")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SendPacket, system_default, nullptr)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SendUdpPlain)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SendUdpReliable)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EnetUnreliable)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EnetReliable)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
