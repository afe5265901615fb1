// The client side of a WebSocket connection, as the socket code sees it:
// it connects, upgrades and then sends and receives whole messages. All
// calls come from the main thread under "SocketMutex".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct WebSocketUrl;

enum WebSocketClientState : int32_t {
    WS_CLIENT_CONNECTING = 0,
    WS_CLIENT_OPEN = 1,
    WS_CLIENT_FAILED = 2,
};

class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    virtual int32_t State() = 0;
    // Waits up to the time (negative: no limit): 0 timed out, 1 open, 2 failed.
    virtual int32_t WaitForConnect(int32_t timeoutMs) = 0;
    // Queues one message; false when the connection is not open (or closed).
    virtual bool Send(const uint8_t* data, int32_t size, bool text) = 0;
    // One whole message; its bytes stay valid until the next call.
    virtual bool Receive(const uint8_t** data, int32_t* size, bool* text) = 0;
    // True once the server closed the connection.
    virtual bool IsClosed() = 0;
};

// The runner's own client: a non-blocking TCP connection (TLS for wss), the
// HTTP/1.1 upgrade with a random key and the check of the server's accept
// value, masked frames out, pings answered. It starts connecting at once.
std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t socketId, const WebSocketUrl& url,
                                                         const std::string& protocol);
