// The networking area, in one run on the loopback:
//  - a TCP server and a client of it: the client connects without waiting,
//    sends three framed packets one after the other's echo, and closes; the
//    server echoes each packet;
//  - a WebSocket server and a client of it over ws, and another pair over
//    wss through a TLS front (showcase_tls_front.h): one message and its echo;
//  - two UDP sockets with reliable datagrams, the network losing the first
//    datagram sent: it arrives with the resend, three seconds of the
//    network's clock later (the clock here moves a sixtieth of a second a
//    step), and is answered.
// Each side logs its events in order, and once every exchange is over the
// logs are printed (the sides' events interleave differently from run to
// run; each side's order does not).
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"
#include "runner/script/builtin_variables.h"
#include "tests/showcase/showcase_game.h"
#include "tests/showcase/showcase_tls_front.h"

namespace showcase {

namespace {

constexpr int32_t kFirstPort = 47310, kLastPort = 47390;
constexpr int32_t kFirstWsPort = 47410, kFirstWssPort = 47460, kWsPorts = 40;
constexpr int32_t kFirstUdpPort = 47510, kLastUdpPort = 47590;
constexpr int32_t kPackets = 3;
constexpr int32_t kGiveUpStep = 280;
// network_socket_tcp; the async_load types; buffer_grow and buffer_string.
// network_socket_ws and network_socket_udp; network_config_enable_reliable_udp.
constexpr double kWs = 6, kWss = 7, kUdp = 1, kReliable = 2;
constexpr int64_t kStepUS = 1000000 / 60;
constexpr double kTcp = 0, kConnect = 1, kDisconnect = 2, kData = 3, kNonBlockingConnect = 4;
constexpr double kGrow = 1, kString = 11;

OVCVarRow& ref_network_create_server = ShowcaseBuiltin("network_create_server");
OVCVarRow& ref_network_create_socket = ShowcaseBuiltin("network_create_socket");
OVCVarRow& ref_network_connect_async = ShowcaseBuiltin("network_connect_async");
OVCVarRow& ref_network_send_packet = ShowcaseBuiltin("network_send_packet");
OVCVarRow& ref_network_create_socket_ext = ShowcaseBuiltin("network_create_socket_ext");
OVCVarRow& ref_network_set_config = ShowcaseBuiltin("network_set_config");
OVCVarRow& ref_network_send_udp = ShowcaseBuiltin("network_send_udp");
OVCVarRow& ref_network_destroy = ShowcaseBuiltin("network_destroy");
OVCVarRow& ref_ds_map_find_value = ShowcaseBuiltin("ds_map_find_value");
OVCVarRow& ref_buffer_create = ShowcaseBuiltin("buffer_create");
OVCVarRow& ref_buffer_write = ShowcaseBuiltin("buffer_write");
OVCVarRow& ref_buffer_read = ShowcaseBuiltin("buffer_read");
OVCVarRow& ref_buffer_tell = ShowcaseBuiltin("buffer_tell");
OVCVarRow& ref_buffer_delete = ShowcaseBuiltin("buffer_delete");

struct State {
    double server = -1, client = -1, accepted = -1;
    double udpFirst = -1, udpSecond = -1;
    double udpSecondPort = -1, udpFirstPort = -1;
    int32_t sent = 0;
    int32_t steps = 0;
    int32_t lostSteps = -1;  // the step the lost datagram was sent in
    bool tcpOver = false, udpOver = false;
    bool done = false;
    std::vector<std::string> serverLog, clientLog, udpLog;
} s_net;

// A WebSocket server and its one client, over ws or wss.
struct WebSocketPair {
    const char* scheme;
    double server = -1, client = -1, accepted = -1;
    bool over = false;
    std::vector<std::string> serverLog, clientLog;
};
WebSocketPair s_ws{"ws"}, s_wss{"wss"};

// The network's clock: a sixtieth of a second a step.
int64_t StepClock() { return static_cast<int64_t>(s_net.steps) * kStepUS; }

// Loses the first reliable data datagram sent; lets everything else go.
bool LoseFirst(const uint8_t* datagram, int32_t size)
{
    static bool lost = false;
    if (lost || size <= 4 || datagram[4] != RELY_KIND_RELIABLE) return true;
    lost = true;
    return false;
}

// A buffer holding the text (and its terminator); delete it after use.
qwl::Value TextBuffer(CInstance* self, CInstance* other, const std::string& text)
{
    const qwl::Value buffer = Call(self, other, ref_buffer_create, 64.0, kGrow, 1.0);
    Call(self, other, ref_buffer_write, buffer, kString, text.c_str());
    return buffer;
}

void Send(CInstance* self, CInstance* other, double socket, const std::string& text)
{
    const qwl::Value buffer = TextBuffer(self, other, text);
    const qwl::Value size = Call(self, other, ref_buffer_tell, buffer);
    Call(self, other, ref_network_send_packet, socket, buffer, size);
    Call(self, other, ref_buffer_delete, buffer);
}

void SendUdp(CInstance* self, CInstance* other, double socket, double port, const std::string& text)
{
    const qwl::Value buffer = TextBuffer(self, other, text);
    const qwl::Value size = Call(self, other, ref_buffer_tell, buffer);
    Call(self, other, ref_network_send_udp, socket, "127.0.0.1", port, buffer, size);
    Call(self, other, ref_buffer_delete, buffer);
}

// The first of the ports from..to that make(port) takes: the row, or -1.
template <typename Make>
double FirstFree(int32_t from, int32_t to, double* port, Make make)
{
    for (int32_t at = from; at <= to; ++at) {
        const double row = make(static_cast<double>(at));
        if (row >= 0) {
            *port = at;
            return row;
        }
    }
    return -1;
}

void SendNext(CInstance* self, CInstance* other)
{
    ++s_net.sent;
    const std::string text = "packet " + std::to_string(s_net.sent);
    s_net.clientLog.push_back("sent \"" + text + "\"");
    Send(self, other, s_net.client, text);
}

void Report(CInstance* self, CInstance* other)
{
    s_net.done = true;
    for (const std::string& line : s_net.serverLog) Say(self, other, "showcase: network: server " + line);
    for (const std::string& line : s_net.clientLog) Say(self, other, "showcase: network: client " + line);
    for (const WebSocketPair* pair : {&s_ws, &s_wss}) {
        for (const std::string& line : pair->serverLog)
            Say(self, other, std::string("showcase: network: ") + pair->scheme + " server " + line);
        for (const std::string& line : pair->clientLog)
            Say(self, other, std::string("showcase: network: ") + pair->scheme + " client " + line);
    }
    for (const std::string& line : s_net.udpLog) Say(self, other, "showcase: network: udp " + line);
}

void ReportWhenOver(CInstance* self, CInstance* other)
{
    if (!s_net.done && s_net.tcpOver && s_ws.over && s_wss.over && s_net.udpOver) Report(self, other);
}

// A WebSocket server and its client, which connects without waiting; the
// wss client reaches the server through the TLS front by the name "localhost".
void StartWebSocket(CInstance* self, CInstance* other, WebSocketPair& pair, int32_t firstPort)
{
    double port = -1;
    pair.server = FirstFree(firstPort, firstPort + kWsPorts, &port, [&](double at) {
        return RValue_ToReal(Call(self, other, ref_network_create_server, kWs, at, 4.0).get());
    });
    std::string url = "ws://127.0.0.1:" + std::to_string(static_cast<int32_t>(port)) + "/echo";
    if (pair.server >= 0 && &pair == &s_wss) {
        const uint16_t front = StartTlsFront(static_cast<uint16_t>(port));
        url = front != 0 ? "wss://localhost:" + std::to_string(front) + "/echo" : "";
    }
    if (pair.server < 0 || url.empty()) {
        pair.clientLog.push_back(pair.server < 0 ? "found no free port" : "found no TLS front");
        pair.over = true;
        return;
    }
    pair.client = RValue_ToReal(Call(self, other, ref_network_create_socket, &pair == &s_wss ? kWss : kWs).get());
    Call(self, other, ref_network_connect_async, pair.client, url.c_str(), 0.0);
    pair.clientLog.push_back("connecting");
}

// Two UDP sockets with reliable datagrams; the first sends one the network loses.
void StartUdp(CInstance* self, CInstance* other)
{
    g_NetworkClock = StepClock;
    g_RelyLossFilter = LoseFirst;
    const auto bind = [&](double at) {
        return RValue_ToReal(Call(self, other, ref_network_create_socket_ext, kUdp, at).get());
    };
    s_net.udpFirst = FirstFree(kFirstUdpPort, kLastUdpPort, &s_net.udpFirstPort, bind);
    s_net.udpSecond = FirstFree(static_cast<int32_t>(s_net.udpFirstPort) + 1, kLastUdpPort, &s_net.udpSecondPort, bind);
    if (s_net.udpFirst < 0 || s_net.udpSecond < 0) {
        s_net.udpLog.push_back("found no free port");
        s_net.udpOver = true;
        return;
    }
    Call(self, other, ref_network_set_config, kReliable, s_net.udpFirst);
    Call(self, other, ref_network_set_config, kReliable, s_net.udpSecond);
    s_net.lostSteps = s_net.steps;
    SendUdp(self, other, s_net.udpFirst, s_net.udpSecondPort, "datagram 1");
    s_net.udpLog.push_back("first sent \"datagram 1\", which the network loses");
}

// obj_net_control, Create: a server on the first free port of the range, and
// a client that connects to it without waiting.
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_net_control_Create_0");
    frame.line = 1;
    int32_t port = kFirstPort;
    for (; port <= kLastPort && s_net.server < 0; ++port)
        s_net.server =
            RValue_ToReal(Call(self, other, ref_network_create_server, kTcp, static_cast<double>(port), 4.0).get());
    if (s_net.server < 0) {
        s_net.clientLog.push_back("found no free port");
        s_net.tcpOver = true;
    } else {
        frame.line = 2;
        s_net.client = RValue_ToReal(Call(self, other, ref_network_create_socket, kTcp).get());
        Call(self, other, ref_network_connect_async, s_net.client, "127.0.0.1", static_cast<double>(port - 1));
        s_net.clientLog.push_back("connecting");
    }
    frame.line = 3;
    StartWebSocket(self, other, s_ws, kFirstWsPort);
    StartWebSocket(self, other, s_wss, kFirstWssPort);
    frame.line = 4;
    StartUdp(self, other);
    ReportWhenOver(self, other);
}

// obj_net_control, Step: gives the loopback a little real time each step
// until the exchange is over, and gives up after kGiveUpStep steps.
void Control_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_net_control_Step_0");
    frame.line = 1;
    if (s_net.done) return;
    usleep(2000);
    if (++s_net.steps == kGiveUpStep) {
        s_net.clientLog.push_back("gave up");
        Report(self, other);
    }
}

qwl::Value Field(CInstance* self, CInstance* other, const qwl::Value& map, const char* key)
{
    return Call(self, other, ref_ds_map_find_value, map, key);
}

// The WebSocket servers echo what they receive; the clients close on the echo.
bool WebSocketEvent(CInstance* self, CInstance* other, const qwl::Value& map, double type, double id)
{
    for (WebSocketPair* pair : {&s_ws, &s_wss}) {
        if (type == kConnect && id == pair->server) {
            pair->accepted = RValue_ToReal(Field(self, other, map, "socket").get());
            pair->serverLog.push_back("accepted a client");
        } else if (type == kNonBlockingConnect && id == pair->client) {
            const bool succeeded = RValue_ToReal(Field(self, other, map, "succeeded").get()) != 0;
            pair->clientLog.push_back(succeeded ? "connected" : "could not connect");
            const std::string text = std::string("hello over ") + pair->scheme;
            if (succeeded) {
                pair->clientLog.push_back("sent \"" + text + "\"");
                Send(self, other, pair->client, text);
            } else {
                pair->over = true;
            }
        } else if (type == kData && (id == pair->accepted || id == pair->client)) {
            const qwl::Value text = Call(self, other, ref_buffer_read, Field(self, other, map, "buffer"), kString);
            const std::string received = RValue_GetStringOrEmpty(text.get());
            if (id == pair->accepted) {
                pair->serverLog.push_back("received \"" + received + "\"");
                Send(self, other, pair->accepted, "echo " + received);
            } else {
                pair->clientLog.push_back("received \"" + received + "\"");
                Call(self, other, ref_network_destroy, pair->client);
                pair->clientLog.push_back("closed");
            }
        } else if (type == kDisconnect && id == pair->server) {
            pair->serverLog.push_back("saw the client go");
            pair->over = true;
            if (pair == &s_wss) StopTlsFront();
        } else {
            continue;
        }
        return true;
    }
    return false;
}

// The second UDP socket answers the datagram; the first is done with the answer.
bool UdpEvent(CInstance* self, CInstance* other, const qwl::Value& map, double type, double id)
{
    if (type != kData || (id != s_net.udpFirst && id != s_net.udpSecond)) return false;
    const qwl::Value text = Call(self, other, ref_buffer_read, Field(self, other, map, "buffer"), kString);
    const std::string received = RValue_GetStringOrEmpty(text.get());
    if (id == s_net.udpSecond) {
        // The resend leaves 180 steps after the lost datagram.
        const bool resent = s_net.steps - s_net.lostSteps >= 170;
        s_net.udpLog.push_back("second received \"" + received + "\"" + (resent ? " with the resend" : " at once"));
        SendUdp(self, other, s_net.udpSecond, s_net.udpFirstPort, "answer to " + received);
        s_net.udpLog.push_back("second sent \"answer to " + received + "\"");
    } else {
        s_net.udpLog.push_back("first received \"" + received + "\"");
        s_net.udpOver = true;
    }
    return true;
}

// obj_net_control, Async Networking: the server echoes what it receives; the
// client sends its next packet on each echo and closes after the last.
void Control_Networking(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_net_control_Other_68");
    frame.line = 1;
    qwl::Value map;
    BuiltinVar_Get(self, BuiltinVar_Find("async_load"), ARRAY_INDEX_NO_INDEX, map.get());
    const double type = RValue_ToReal(Field(self, other, map, "type").get());
    const double id = RValue_ToReal(Field(self, other, map, "id").get());
    if (WebSocketEvent(self, other, map, type, id) || UdpEvent(self, other, map, type, id)) {
        frame.line = 6;
    } else if (type == kConnect && id == s_net.server) {
        frame.line = 2;
        s_net.accepted = RValue_ToReal(Field(self, other, map, "socket").get());
        s_net.serverLog.push_back("accepted a client");
    } else if (type == kNonBlockingConnect && id == s_net.client) {
        frame.line = 3;
        const bool succeeded = RValue_ToReal(Field(self, other, map, "succeeded").get()) != 0;
        s_net.clientLog.push_back(succeeded ? "connected" : "could not connect");
        if (succeeded) SendNext(self, other);
    } else if (type == kData) {
        frame.line = 4;
        const qwl::Value buffer = Field(self, other, map, "buffer");
        const qwl::Value text = Call(self, other, ref_buffer_read, buffer, kString);
        const std::string received = RValue_GetStringOrEmpty(text.get());
        if (id == s_net.accepted) {
            s_net.serverLog.push_back("received \"" + received + "\"");
            Send(self, other, s_net.accepted, "echo " + received);
        } else if (id == s_net.client) {
            s_net.clientLog.push_back("received \"" + received + "\"");
            if (s_net.sent < kPackets) {
                SendNext(self, other);
            } else {
                Call(self, other, ref_network_destroy, s_net.client);
                s_net.clientLog.push_back("closed");
            }
        }
    } else if (type == kDisconnect && id == s_net.server) {
        frame.line = 5;
        s_net.serverLog.push_back("saw the client go");
        s_net.tcpOver = true;
    }
    ReportWhenOver(self, other);
}

}  // namespace

void AddNetworkArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription control;
    control.name = "obj_net_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_net_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_net_control_Step_0", Control_Step)},
                      {EVENT_OTHER, 68, builder.Code("Object_obj_net_control_Other_68", Control_Networking)}};
    const int32_t controlObject = builder.AddObject(control);
    gamedata::RoomDescription room;
    room.instances = {{0, 0, controlObject, builder.NextInstanceId()}};
    builder.AddRoom("network", room);
}

}  // namespace showcase
