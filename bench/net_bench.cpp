// Loopback throughput: framed packets over the runner's TCP sockets, and
// reliable datagrams with 1% of them lost on the way, beside ENet's reliable
// channel (without and with the same loss) on the same workload: 2,000
// packets of one size, sent in bursts of 64 a step, until all have arrived.
// Packets and bytes a second are reported per case.
#include <benchmark/benchmark.h>

#include <enet/enet.h>

#include <cstring>
#include <vector>

#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/events/async_events.h"
#include "runner/net/network.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/shell/shell_reset.h"

namespace {

constexpr int kPackets = 2000;
constexpr int kBurst = 64;
// A step of the network clock: one frame at 60 steps a second.
constexpr int64_t kStepUS = 16667;

// g_Delivered counts the events CountEvent sees. g_Clock is the time in microseconds that the
// network code reads through g_NetworkClock; only Step moves it, and it runs on from case to case,
// as g_Sent does.
int64_t g_Delivered = 0;
int64_t g_Clock = 0;
int64_t g_Sent = 0;
int64_t SteppedClock() { return g_Clock; }

// Every hundredth reliable data datagram is lost.
bool LoseOnePercent(const uint8_t* datagram, int32_t)
{
    // Byte 4 holds the datagram's kind. Other kinds pass and are not counted, so the 1% applies to
    // data alone: the 100th, 200th and so on return false and are lost.
    if (datagram[4] != RELY_KIND_RELIABLE) return true;
    return ++g_Sent % 100 != 0;
}

// Stands in for the room event hook, so an arrival costs an increment and no game event code runs.
// The TCP connect event is counted here as well.
void CountEvent(CRoom*, int32_t, int32_t subtype)
{
    if (subtype == 68) ++g_Delivered;
}

void Step()
{
    // Time advances by a fixed amount however long the step really takes, so waits measured on
    // this clock pass without sleeping: 60 steps make 1,000,020 microseconds.
    g_Clock += kStepUS;
    Network_ProcessAll();
    AsyncEvent_ProcessRequests();
}

// Makes the socket record and puts it in a table slot, where FreeAllSockets later finds it. The
// caller still has to connect it, or to create and bind its system socket.
int32_t NewSocket(uint32_t kind)
{
    const int32_t id = Socket_AllocSlot();
    auto* socket = new ovSocket(kind);
    socket->m_id = id;
    socket->m_receive.resize(kSocketReceiveBufferSize);
    Socket_Slot(id)->socket = socket;
    return id;
}

// Sends in bursts through `send` and steps until every packet has arrived.
template <typename Send>
void Stream(benchmark::State& state, int64_t baseline, Send send)
{
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5a);
    for (auto _ : state) {
        // The counter runs on across iterations, so arrivals are measured from here.
        const int64_t start = g_Delivered;
        for (int sent = 0; sent < kPackets;) {
            // 2,000 packets make 31 full bursts and a last one of 16, so 32 steps are taken while
            // sending.
            for (int i = 0; i < kBurst && sent < kPackets; ++i, ++sent) send(payload.data(), size);
            Step();
        }
        // Steps on for packets still under way. The limit ends the wait if some never arrive, and
        // the check below then reports the case as failed.
        for (int i = 0; g_Delivered - start < kPackets + baseline && i < 100000; ++i) Step();
        if (g_Delivered - start < kPackets) state.SkipWithError("packets were not all delivered");
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
    // Only payload bytes are counted; headers and resent datagrams are left out.
    state.SetBytesProcessed(state.iterations() * kPackets * size);
}

void Prepare()
{
    Runner_ResetForTests();
    g_LayerElementHooks.performRoomEvent = CountEvent;
    g_NetworkClock = SteppedClock;
    g_Delivered = 0;
}

void Finish()
{
    // The sockets go while the hook and the clock are still set. Clearing the loss filter
    // afterwards keeps it out of the next case.
    FreeAllSockets();
    g_RelyLossFilter = nullptr;
    g_NetworkClock = nullptr;
    g_LayerElementHooks.performRoomEvent = nullptr;
}

void FramedTcp(benchmark::State& state)
{
    Prepare();
    // Port 0 lets the system pick a free port, which is read back from the listener for the
    // client.
    const int32_t server = Network_CreateServer(SOCKET_KIND_TCP, 0, 4, false);
    const uint32_t port = Socket_Slot(server)->server->m_listener->m_port;
    ovSocket* client = Socket_Slot(NewSocket(SOCKET_KIND_TCP))->socket;
    if (client->ConnectWrap("127.0.0.1", port, true) != 0) state.SkipWithError("no connection");
    for (int i = 0; i < 100 && g_Delivered == 0; ++i) Step();  // the connect event
    // The connect event must not pass for a packet, or the first iteration would stop waiting one
    // packet early.
    g_Delivered = 0;
    Stream(state, 0, [&](const uint8_t* data, int32_t size) { client->SendPacket(data, size); });
    Finish();
}

void ReliableUdpLoss(benchmark::State& state)
{
    Prepare();
    const int32_t sender = NewSocket(SOCKET_KIND_UDP);
    const int32_t receiver = NewSocket(SOCKET_KIND_UDP);
    // Both ends get a system-chosen port, since sin6_port stays 0, and both are set reliable
    // before any datagram is sent.
    for (int32_t id : {sender, receiver}) {
        ovSocket* socket = Socket_Slot(id)->socket;
        socket->CreateOSSocket();
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        socket->Bind(reinterpret_cast<const sockaddr*>(&any), sizeof any);
        socket->m_reliable = true;
    }
    const uint32_t port = OsSocket_LocalPort(Socket_Slot(receiver)->socket->m_handle);
    g_RelyLossFilter = LoseOnePercent;
    Stream(state, 0,
           [&](const uint8_t* data, int32_t size) { Rely_Send(sender, "127.0.0.1", port, data, size); });
    Finish();
}

// ENet's reliable channel on the same workload; the loss is taken from the
// receiving host's incoming datagrams (one in a hundred that carry data).
int64_t g_EnetSeen = 0;
bool g_EnetLoss = false;

int DropOnePercent(ENetHost* host, ENetEvent*)
{
    // The smallest payload is 64 bytes, so a datagram with a whole packet in it is never shorter
    // than this. Returning 1 tells ENet the datagram has been dealt with, which drops it; 0 lets
    // it through.
    if (!g_EnetLoss || host->receivedDataLength < 64) return 0;
    return ++g_EnetSeen % 100 == 0 ? 1 : 0;
}

void Enet(benchmark::State& state, bool loss)
{
    enet_initialize();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    server->intercept = DropOnePercent;
    g_EnetLoss = loss;
    // The address is reused as the connect target, with the port the system gave the server.
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server->address.port;
    ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
    int64_t delivered = 0;
    ENetEvent event;
    // Both hosts live on this thread, so each must be serviced in turn for data and
    // acknowledgements to flow. A timeout of 0 keeps the calls from blocking. A received packet
    // belongs to the receiver, which has to destroy it.
    auto pump = [&] {
        while (enet_host_service(client, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        while (enet_host_service(server, &event, 0) > 0) {
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            ++delivered;
            enet_packet_destroy(event.packet);
        }
    };
    // enet_host_connect only begins the handshake; it completes over several rounds of servicing
    // both hosts.
    for (int i = 0; i < 1000 && peer->state != ENET_PEER_STATE_CONNECTED; ++i) {
        pump();
        enet_host_flush(client);
    }
    const auto size = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> payload(size, 0x5a);
    for (auto _ : state) {
        const int64_t start = delivered;
        for (int sent = 0; sent < kPackets;) {
            for (int i = 0; i < kBurst && sent < kPackets; ++i, ++sent)
                enet_peer_send(peer, 0, enet_packet_create(payload.data(), size, ENET_PACKET_FLAG_RELIABLE));
            // enet_peer_send only queues, and the flush puts the burst on the wire.
            enet_host_flush(client);
            pump();
        }
        // ENet times its resends by the real clock, so with loss this loop spins through actual
        // waiting time, where Stream passes it in steps. Hence the far higher limit.
        for (int i = 0; delivered - start < kPackets && i < 10000000; ++i) pump();
        if (delivered - start < kPackets) state.SkipWithError("packets were not all delivered");
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
    state.SetBytesProcessed(state.iterations() * kPackets * static_cast<int64_t>(size));
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
}

void EnetReliable(benchmark::State& state) { Enet(state, false); }
void EnetReliableLoss(benchmark::State& state) { Enet(state, true); }

}  // namespace

// The argument is the payload size: an iteration carries 128,000 bytes at 64 and 2,048,000 at
// 1024.
BENCHMARK(FramedTcp)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(EnetReliable)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReliableUdpLoss)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(EnetReliableLoss)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
