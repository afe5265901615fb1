// The Networking group's table: sockets and servers. (The HTTP rows belong to
// the File group.) Every row is open until sockets are built.
#include "runner/bindings/builtin_groups.h"

namespace {

constexpr BuiltinRow kNetworkingRows[] = {
    {"network_create_socket", nullptr, 1},
    {"network_create_socket_ext", nullptr, 2},
    {"network_create_server", nullptr, 3},
    {"network_create_server_raw", nullptr, 3},
    {"network_connect", nullptr, 3},
    {"network_connect_raw", nullptr, 3},
    {"network_connect_async", nullptr, 3},
    {"network_connect_raw_async", nullptr, 3},
    {"network_send_packet", nullptr, 3},
    {"network_send_raw", nullptr, 3},
    {"network_send_broadcast", nullptr, 3},
    {"network_send_udp", nullptr, 5},
    {"network_send_udp_raw", nullptr, 5},
    {"network_resolve", nullptr, 1},
    {"network_destroy", nullptr, 1},
    {"network_set_timeout", nullptr, 3},
    {"network_set_config", nullptr, -1},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Networking() { return kNetworkingRows; }
