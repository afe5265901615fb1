// WebSocket frames: writing them, taking whole messages out of received
// bytes (frames may arrive in pieces and messages in several frames), and
// the opening handshake's accept value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum WebSocketOpcode : uint8_t {
    WS_OPCODE_CONTINUATION = 0,
    WS_OPCODE_TEXT = 1,
    WS_OPCODE_BINARY = 2,
    WS_OPCODE_CLOSE = 8,
    WS_OPCODE_PING = 9,
    WS_OPCODE_PONG = 10,
};

// A message longer than this (in one frame or assembled) is not collected:
// the connection is given up instead.
constexpr uint64_t kMaxWebSocketMessage = 64ull * 1024 * 1024;

// One unmasked frame with FIN, text or binary, into `out`: true when it fit
// in `capacity`; `size` is set to the frame's whole size either way.
bool WebSocket_WriteFrame(uint8_t* out, int64_t capacity, int64_t* size, const uint8_t* data, int64_t length,
                          bool text);
// Appends one frame with FIN; masked with the 4-byte key when one is given.
void WebSocket_AppendFrame(std::vector<uint8_t>* out, uint8_t opcode, const uint8_t* data, int64_t length,
                           const uint8_t* mask);
// The "Sec-WebSocket-Accept" value for a "Sec-WebSocket-Key" value.
std::string WebSocket_AcceptKey(const std::string& key);

// What the reader finds, handed on as it goes. A handler that answers false
// has freed what the reader belongs to: the reader returns at once.
class WebSocketMessageHandler {
public:
    virtual bool Message(const uint8_t* data, int64_t size, bool text) = 0;
    virtual void Ping(const uint8_t* data, int64_t size) = 0;
    virtual void Close(int32_t statusCode) = 0;  // -1 when the frame carried none

protected:
    ~WebSocketMessageHandler() = default;
};

enum WebSocketReadResult {
    WS_READ_MORE,     // everything taken; an incomplete frame waits for more bytes
    WS_READ_CLOSED,   // a close frame came: nothing after it is read
    WS_READ_TOO_BIG,  // a message beyond the limit was announced
    WS_READ_GONE,     // the handler freed the connection
};

class WebSocketReader {
public:
    // Takes the bytes (unmasking masked payloads in place).
    WebSocketReadResult Feed(int32_t socketId, uint8_t* data, int64_t size, WebSocketMessageHandler& handler);

private:
    WebSocketReadResult Parse(int32_t socketId, uint8_t* data, int64_t size, int64_t* used,
                              WebSocketMessageHandler& handler);
    std::vector<uint8_t> m_carry;    // an incomplete frame
    std::vector<uint8_t> m_message;  // a message arriving in several frames
    bool m_text = false;
};
