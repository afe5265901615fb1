// The Networking group's table: sockets and servers. (The HTTP rows belong to
// the File group.)
#include "runner/bindings/builtin_groups.h"
#include "runner/net/network_builtins.h"

namespace {

// The raw and async forms are rows with handlers of their own, not flags on a shared one, so
// network_connect fills four rows with 3 arguments each. The UDP sends need 5 arguments and the
// broadcast 4, against 3 for a send on a connected socket. network_set_config has no fixed count,
// hence -1.
constexpr BuiltinRow kNetworkingRows[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_connect_async", F_NetworkConnectAsync, 3},
    {"network_connect_raw_async", F_NetworkConnectRawAsync, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 4},
    {"network_send_udp", F_NetworkSendUdp, 5},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, -1},
};

}  // namespace

// Registered between Buffers and Shaders.
std::span<const BuiltinRow> BuiltinGroup_Networking() { return kNetworkingRows; }
