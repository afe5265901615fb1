/*
 * Builds and parses WebSocket frames as RFC 6455 defines them, and computes the accept value that
 * proves an upgrade. The writers put a whole message into one final frame, masked when a key is
 * given. The reader takes bytes in arbitrary pieces: Feed keeps an incomplete tail between calls,
 * while Parse walks the complete frames, unmasks them in place, joins fragments and calls the
 * handler. The result tells the caller to go on, to end the connection, or that the handler
 * reported it gone.
 */
#include "runner/net/websocket_frame.h"

#include <cstring>

#include "runner/core/console.h"
#include "runner/encoding/base64.h"
#include "runner/encoding/sha1.h"

namespace websocket_frame {

// RFC 6455 fixes this text; both ends must append the same one or the accept check fails.
constexpr char kAcceptSuffix[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Up to 125 the length fits in the second byte, up to 65535 it takes two more bytes, beyond that
// eight; a mask key adds four. So 300 bytes need a header of 4, or 8 when masked.
int64_t HeaderSize(int64_t length, bool masked)
{
    const int64_t base = length <= 125 ? 2 : length <= 65535 ? 4 : 10;
    return base + (masked ? 4 : 0);
}

// The header without the mask key: FIN, the opcode and the length.
void WriteHeader(uint8_t* out, uint8_t opcode, int64_t length, bool masked)
{
    out[0] = static_cast<uint8_t>(0x80 | opcode);
    const uint8_t maskBit = masked ? 0x80 : 0;
    if (length <= 125) {
        out[1] = static_cast<uint8_t>(maskBit | length);
    } else if (length <= 65535) {
        // 126 announces a two-byte length, high byte first: 300 is written as 126, 01, 2c.
        out[1] = static_cast<uint8_t>(maskBit | 126);
        out[2] = static_cast<uint8_t>(length >> 8);
        out[3] = static_cast<uint8_t>(length);
    } else {
        out[1] = static_cast<uint8_t>(maskBit | 127);
        for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (56 - 8 * i));
    }
}

uint64_t ReadBigEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace websocket_frame

using namespace websocket_frame;

// The needed size is stored even on failure, when nothing is written, so the caller can grow its
// buffer to that size and call again.
bool WebSocket_WriteFrame(uint8_t* out, int64_t capacity, int64_t* size, const uint8_t* data, int64_t length,
                          bool text)
{
    const int64_t header = HeaderSize(length, false);
    *size = header + length;
    if (*size > capacity) return false;
    WriteHeader(out, text ? WS_OPCODE_TEXT : WS_OPCODE_BINARY, length, false);
    if (length > 0) std::memcpy(out + header, data, static_cast<size_t>(length));
    return true;
}

// The data must not lie inside the output vector, since the resize can move its storage.
void WebSocket_AppendFrame(std::vector<uint8_t>* out, uint8_t opcode, const uint8_t* data, int64_t length,
                           const uint8_t* mask)
{
    const size_t start = out->size();
    const int64_t header = HeaderSize(length, mask != nullptr);
    out->resize(start + static_cast<size_t>(header + length));
    uint8_t* frame = out->data() + start;
    WriteHeader(frame, opcode, length, mask != nullptr);
    uint8_t* payload = frame + header;
    if (mask == nullptr) {
        if (length > 0) std::memcpy(payload, data, static_cast<size_t>(length));
        return;
    }
    // HeaderSize counted the key, so it fills the last four bytes before the payload.
    std::memcpy(payload - 4, mask, 4);
    // The key repeats every four bytes: payload byte 5 is combined with mask[1].
    for (int64_t i = 0; i < length; ++i) payload[i] = static_cast<uint8_t>(data[i] ^ mask[i & 3]);
}

// Hashes the key as the Base64 text that was sent, not its decoded bytes. The 20-byte digest
// becomes 28 characters.
std::string WebSocket_AcceptKey(const std::string& key)
{
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, key.data(), static_cast<int64_t>(key.size()));
    // The terminating zero of the literal is not part of the hash.
    SHA1_Input(&context, kAcceptSuffix, static_cast<int64_t>(sizeof kAcceptSuffix - 1));
    uint8_t digest[20] = {};
    if (SHA1_Result(&context) != 0) SHA1_DigestBytes(&context, digest);
    char text[32] = "";
    Base64_EncodeBytes(digest, sizeof digest, text, sizeof text);
    return text;
}

// With nothing carried over, frames are parsed in the caller's buffer and just an unfinished tail
// is copied. Otherwise the new bytes join the tail and the whole is parsed. The caller's bytes may
// be changed by unmasking.
WebSocketReadResult WebSocketReader::Feed(int32_t socketId, uint8_t* data, int64_t size,
                                          WebSocketMessageHandler& handler)
{
    int64_t used = 0;
    if (m_carry.empty()) {
        const WebSocketReadResult result = Parse(socketId, data, size, &used, handler);
        // Returns without touching a member: the handler has reported the connection gone, and
        // this reader may have gone with it.
        if (result == WS_READ_GONE) return result;
        if (result == WS_READ_MORE && used < size) m_carry.assign(data + used, data + size);
        return result;
    }
    m_carry.insert(m_carry.end(), data, data + size);
    const WebSocketReadResult result =
        Parse(socketId, m_carry.data(), static_cast<int64_t>(m_carry.size()), &used, handler);
    if (result == WS_READ_GONE) return result;
    if (result != WS_READ_MORE) used = static_cast<int64_t>(m_carry.size());
    m_carry.erase(m_carry.begin(), m_carry.begin() + used);
    return result;
}

// The position moves past a frame once all of it is there; leaving the loop early makes the caller
// keep the frame from its first byte.
WebSocketReadResult WebSocketReader::Parse(int32_t socketId, uint8_t* data, int64_t size, int64_t* used,
                                           WebSocketMessageHandler& handler)
{
    int64_t at = 0;
    while (size - at >= 2) {
        const uint8_t first = data[at];
        const uint8_t opcode = first & 0x0f;
        if ((opcode >= 3 && opcode <= 7) || opcode > WS_OPCODE_PONG) {
            g_DebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n",
                                   socketId, opcode, first, static_cast<int32_t>(size - at));
            // Nothing after it can be told apart: the rest is dropped.
            *used = size;
            return WS_READ_MORE;
        }
        const bool fin = (first & 0x80) != 0;
        const bool masked = (data[at + 1] & 0x80) != 0;
        uint64_t length = data[at + 1] & 0x7f;
        int64_t header = 2;
        if (length == 126 || length == 127) {
            const int extra = length == 126 ? 2 : 8;
            if (size - at < 2 + extra) break;
            length = ReadBigEndian(data + at + 2, extra);
            header += extra;
        }
        // Tested on the header alone, so an oversized frame is refused before its payload is
        // buffered. The first test also keeps a huge length from wrapping the sum in the second.
        if (length > kMaxWebSocketMessage ||
            (opcode == WS_OPCODE_CONTINUATION && m_message.size() + length > kMaxWebSocketMessage)) {
            g_DebugConsole->Output("Socket(%d): a WebSocket message of more than %llu bytes is more than it can take\n",
                                   socketId, static_cast<unsigned long long>(kMaxWebSocketMessage));
            m_message.clear();
            *used = size;
            return WS_READ_TOO_BIG;
        }
        if (masked) header += 4;
        // With fewer bytes than the header needs, the subtraction is negative and turns huge in
        // the cast, so the second test catches it: 3 bytes against a header of 6 stops there.
        if (static_cast<uint64_t>(size - at - header) < length || size - at < header) break;
        uint8_t* payload = data + at + header;
        const auto count = static_cast<int64_t>(length);
        if (masked) {
            const uint8_t* mask = payload - 4;
            // Done when the frame is complete, so bytes carried to a later call are still masked
            // and are not unmasked twice.
            for (int64_t i = 0; i < count; ++i) payload[i] ^= mask[i & 3];
        }
        at += header + count;

        if (opcode == WS_OPCODE_CLOSE) {
            // The first two payload bytes are the status code, 03 e8 being 1000; a shorter payload
            // gives -1.
            const int32_t code = count >= 2 ? static_cast<int32_t>(ReadBigEndian(payload, 2)) : -1;
            if (code < 0)
                g_DebugConsole->Output("Socket(%d): Connection closed, no error.\n", socketId);
            else
                g_DebugConsole->Output("Socket(%d): Connection closed, error code %d.\n", socketId, code);
            handler.Close(code);
            *used = size;
            return WS_READ_CLOSED;
        }
        // Pings and pongs may arrive between the fragments of a message, so they leave m_message
        // and m_text alone.
        if (opcode == WS_OPCODE_PING) {
            handler.Ping(payload, count);
            continue;
        }
        if (opcode == WS_OPCODE_PONG) continue;

        if (opcode != WS_OPCODE_CONTINUATION) {
            // Remembered for the whole message, because continuation frames do not repeat the
            // type.
            m_text = opcode == WS_OPCODE_TEXT;
            m_message.clear();
            // A whole message in one frame is handed over where it lies.
            if (fin && !handler.Message(payload, count, m_text)) return WS_READ_GONE;
            if (fin) continue;
        }
        // Joins fragments: an opening frame "Hel" without FIN and a continuation "lo" with it
        // reach the handler once, as "Hello".
        m_message.insert(m_message.end(), payload, payload + count);
        if (!fin) continue;
        if (!handler.Message(m_message.data(), static_cast<int64_t>(m_message.size()), m_text)) return WS_READ_GONE;
        m_message.clear();
    }
    *used = at;
    return WS_READ_MORE;
}
