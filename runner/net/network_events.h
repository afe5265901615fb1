// The network events game code receives (asynchronous event sub-type 68),
// each a map with "type": 1 a server's connection arrived, 2 it went away,
// 3 data arrived, 4 a non-blocking connect finished.
#pragma once

#include <cstdint>

constexpr int32_t kNetworkEventSubtype = 68;

enum NetworkEventType : int32_t {
    NETWORK_EVENT_CONNECT = 1,
    NETWORK_EVENT_DISCONNECT = 2,
    NETWORK_EVENT_DATA = 3,
    NETWORK_EVENT_CONNECT_RESULT = 4,
};

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, uint32_t port, uint32_t otherPort, const char* ip,
                              bool connected);
// The buffer (an index of the buffer table) is freed after the event. A
// message type (1 binary, 2 text) goes with WebSocket data only.
void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size, int32_t messageType = 0);
void Network_PostConnectResult(int32_t socketId, bool succeeded);

// Sends the first `size` bytes of a buffer (no more than it holds) as a
// datagram, with the engine header when framed: total bytes, or negative.
int32_t Network_SendUDP(int32_t socketId, const char* host, uint32_t port, int32_t buffer, int32_t size,
                        bool framed);
