// WebSocket sockets: sending messages (one frame from a server's
// connection, through the client on an outgoing socket) and reading them,
// each message carrying engine packets unless the socket is raw.
#include <cstring>
#include <vector>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_client.h"
#include "runner/net/websocket_frame.h"

namespace socket_websocket {

int32_t MessageType(bool text) { return text ? 2 : 1; }

// Hands each engine packet of a server connection's messages to the server.
class ConnectionMessages final : public WebSocketMessageHandler {
public:
    ConnectionMessages(ovSocket* connection, ovServer* server) : m_connection(connection), m_server(server) {}

    bool Message(const uint8_t* data, int64_t size, bool text) override
    {
        // A raw connection's message is one payload as it came, an empty one too.
        if (m_connection->m_raw && m_connection->m_state == SOCKET_STATE_CONNECTED)
            return m_server->HandleData(m_connection, data, static_cast<int32_t>(size), MessageType(text));
        const uint8_t* cursor = data;
        const uint8_t* end = data + size;
        const uint8_t* payload = nullptr;
        int32_t count = 0;
        while (m_connection->UnpackPacket(&cursor, &end, &payload, &count))
            if (!m_server->HandleData(m_connection, payload, count, MessageType(text))) return false;
        return true;
    }
    void Ping(const uint8_t* data, int64_t size) override
    {
        m_pong.clear();
        WebSocket_AppendFrame(&m_pong, WS_OPCODE_PONG, data, size, nullptr);
        m_connection->SendWhole(m_pong.data(), static_cast<int64_t>(m_pong.size()));
    }
    // The peer is closing: answered at once (with its status code, as it came);
    // the reader then drops the connection.
    void Close(int32_t statusCode) override { m_connection->SendWebSocketClose(statusCode); }

private:
    ovSocket* m_connection;
    ovServer* m_server;
    std::vector<uint8_t> m_pong;
};

}  // namespace socket_websocket

using namespace socket_websocket;

int64_t ovSocket::SendWebSocket(const uint8_t* data, int32_t size, bool framed, bool text)
{
    if (size < 0) return -1;
    if (m_owner == nullptr && m_client == nullptr) return -1;
    if (framed) {
        m_scratch.resize(static_cast<size_t>(size) + kPacketHeaderSize);
        Net_WriteU32(m_scratch.data(), kPacketMagic);
        Net_WriteU32(m_scratch.data() + 4, kPacketHeaderSize);
        Net_WriteU32(m_scratch.data() + 8, static_cast<uint32_t>(size));
        if (size > 0) std::memcpy(m_scratch.data() + kPacketHeaderSize, data, static_cast<size_t>(size));
        data = m_scratch.data();
        size += static_cast<int32_t>(kPacketHeaderSize);
    }
    if (m_owner != nullptr) {
        int64_t frame = 0;
        if (!WebSocket_WriteFrame(m_send.data(), static_cast<int64_t>(m_send.size()), &frame, data, size, text)) {
            m_send.resize(static_cast<size_t>(frame));
            WebSocket_WriteFrame(m_send.data(), frame, &frame, data, size, text);
        }
        return SendWhole(m_send.data(), frame) == frame ? size : -1;
    }
    return m_client->Send(data, size, text) ? size : -1;
}

bool ovSocket::ReadWebSocketFrames(ovServer* server, int64_t filled, bool* gone)
{
    ConnectionMessages handler(this, server);
    const WebSocketReadResult result = m_frames.Feed(m_id, m_receive.data(), filled, handler);
    if (result == WS_READ_GONE) {
        if (gone != nullptr) *gone = true;
        return true;
    }
    // A close frame (answered) or a message too large to hold ends the connection.
    if (result == WS_READ_CLOSED || result == WS_READ_TOO_BIG) m_dropConnection = true;
    return true;
}

void ovSocket::SendWebSocketClose(int32_t statusCode)
{
    if (m_handle == kOsSocketNone) return;
    const uint8_t code[2] = {static_cast<uint8_t>(statusCode >> 8), static_cast<uint8_t>(statusCode & 0xff)};
    std::vector<uint8_t> frame;
    WebSocket_AppendFrame(&frame, WS_OPCODE_CLOSE, code, statusCode < 0 ? 0 : 2, nullptr);
    SendWhole(frame.data(), static_cast<int64_t>(frame.size()));
}

bool ovSocket::ReadWebSocketMessages()
{
    bool any = false;
    const uint8_t* message = nullptr;
    int32_t size = 0;
    bool text = false;
    while (m_client != nullptr && m_client->Receive(&message, &size, &text)) {
        any = true;
        if (m_raw) {
            PostData(size, message, MessageType(text));
            continue;
        }
        const uint8_t* cursor = message;
        const uint8_t* end = message + size;
        const uint8_t* payload = nullptr;
        int32_t count = 0;
        bool yielded = false;
        while (UnpackPacket(&cursor, &end, &payload, &count)) {
            yielded = true;
            PostData(count, payload, MessageType(text));
        }
        if (!yielded) g_DebugConsole->Output("Got a WebSocket message, but UnpackQWT() didn't like it, dropping!\n");
    }
    return any;
}
