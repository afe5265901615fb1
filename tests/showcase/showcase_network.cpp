// The networking area: a TCP server and a client of it in one run on the
// loopback. The client connects without waiting, sends three framed packets
// one after the other's echo, and closes; the server echoes each packet. Each
// side logs its events in order, and once the server has seen the client go
// both logs are printed (the two sides' events interleave differently from
// run to run; each side's order does not).
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/script/builtin_variables.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kFirstPort = 47310, kLastPort = 47390;
constexpr int32_t kPackets = 3;
constexpr int32_t kGiveUpStep = 900;
// network_socket_tcp; the async_load types; buffer_grow and buffer_string.
constexpr double kTcp = 0, kConnect = 1, kDisconnect = 2, kData = 3, kNonBlockingConnect = 4;
constexpr double kGrow = 1, kString = 11;

OVCVarRow& ref_network_create_server = ShowcaseBuiltin("network_create_server");
OVCVarRow& ref_network_create_socket = ShowcaseBuiltin("network_create_socket");
OVCVarRow& ref_network_connect_async = ShowcaseBuiltin("network_connect_async");
OVCVarRow& ref_network_send_packet = ShowcaseBuiltin("network_send_packet");
OVCVarRow& ref_network_destroy = ShowcaseBuiltin("network_destroy");
OVCVarRow& ref_ds_map_find_value = ShowcaseBuiltin("ds_map_find_value");
OVCVarRow& ref_buffer_create = ShowcaseBuiltin("buffer_create");
OVCVarRow& ref_buffer_write = ShowcaseBuiltin("buffer_write");
OVCVarRow& ref_buffer_read = ShowcaseBuiltin("buffer_read");
OVCVarRow& ref_buffer_tell = ShowcaseBuiltin("buffer_tell");
OVCVarRow& ref_buffer_delete = ShowcaseBuiltin("buffer_delete");

struct State {
    double server = -1, client = -1, accepted = -1;
    int32_t sent = 0;
    int32_t steps = 0;
    bool done = false;
    std::vector<std::string> serverLog, clientLog;
} s_net;

void Send(CInstance* self, CInstance* other, double socket, const std::string& text)
{
    const qwl::Value buffer = Call(self, other, ref_buffer_create, 64.0, kGrow, 1.0);
    Call(self, other, ref_buffer_write, buffer, kString, text.c_str());
    const qwl::Value size = Call(self, other, ref_buffer_tell, buffer);
    Call(self, other, ref_network_send_packet, socket, buffer, size);
    Call(self, other, ref_buffer_delete, buffer);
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
}

// obj_net_control, Create: a server on the first free port of the range, and
// a client that connects to it without waiting.
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_net_control_Create_0");
    frame.line = 1;
    int32_t port = kFirstPort;
    for (; port <= kLastPort && s_net.server < 0; ++port)
        s_net.server = RValue_ToReal(Call(self, other, ref_network_create_server, kTcp, static_cast<double>(port), 4.0).get());
    if (s_net.server < 0) {
        Say(self, other, "showcase: network: no free port");
        return;
    }
    frame.line = 2;
    s_net.client = RValue_ToReal(Call(self, other, ref_network_create_socket, kTcp).get());
    Call(self, other, ref_network_connect_async, s_net.client, "127.0.0.1", static_cast<double>(port - 1));
    s_net.clientLog.push_back("connecting");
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
    if (type == kConnect && id == s_net.server) {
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
        if (!s_net.done) Report(self, other);
    }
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
