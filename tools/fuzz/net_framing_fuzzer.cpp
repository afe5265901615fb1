// Feeds arbitrary bytes to the network readers as received data. The first
// byte picks the reader: the engine's packet framing on a stream or a
// datagram socket, the WebSocket frame reader, or the reliable datagrams'
// unpacking; the second gives the size of the pieces the stream readers get
// the rest in, as reads from a socket would. Every payload handed on must
// lie inside the bytes given or the reader's own carry, a stream must stop
// at a frame it cannot take, and nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/core/console.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/websocket_frame.h"

namespace {

class CountingHandler final : public WebSocketMessageHandler {
public:
    bool Message(const uint8_t* data, int64_t size, bool) override
    {
        if (size < 0 || (size > 0 && data == nullptr)) __builtin_trap();
        volatile uint8_t sum = 0;
        for (int64_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
        return true;
    }
    void Ping(const uint8_t* data, int64_t size) override
    {
        if (size < 0 || (size > 0 && data == nullptr)) __builtin_trap();
    }
    void Close(int32_t) override {}
};

void ReadPackets(const uint8_t* data, size_t size, size_t piece, uint32_t kind)
{
    ovSocket socket(kind);
    for (size_t at = 0; at < size && !socket.m_dropConnection; at += piece) {
        const size_t count = size - at < piece ? size - at : piece;
        // Each read lands in a buffer of its own size, so that a read past it is caught.
        const std::vector<uint8_t> read(data + at, data + at + count);
        const uint8_t* cursor = read.data();
        const uint8_t* end = read.data() + read.size();
        const uint8_t* payload = nullptr;
        int32_t length = 0;
        for (int guard = 0; guard < 1 << 16 && socket.UnpackPacket(&cursor, &end, &payload, &length); ++guard) {
            if (length < 0 || payload + length > end) __builtin_trap();
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + payload[i]);
        }
    }
}

void ReadFrames(const uint8_t* data, size_t size, size_t piece)
{
    WebSocketReader reader;
    CountingHandler handler;
    for (size_t at = 0; at < size; at += piece) {
        const size_t count = size - at < piece ? size - at : piece;
        std::vector<uint8_t> read(data + at, data + at + count);
        if (reader.Feed(1, read.data(), static_cast<int64_t>(read.size()), handler) != WS_READ_MORE) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    if (size < 2 || size > 1u << 20) return 0;
    const uint8_t* data = bytes + 2;
    const size_t length = size - 2;
    const size_t piece = 1 + bytes[1] * 4u;
    switch (bytes[0] % 4) {
    case 0: ReadPackets(data, length, piece, SOCKET_KIND_TCP); break;
    case 1: ReadPackets(data, length, piece, SOCKET_KIND_UDP); break;
    case 2: ReadFrames(data, length, piece); break;
    default: {
        const std::vector<uint8_t> datagram(data, data + length);
        int32_t payloadSize = -1;
        for (uint32_t port : {4000u, 4000u, 4001u}) {
            const uint8_t* payload =
                Rely_Unpack(3, datagram.data(), static_cast<int32_t>(datagram.size()), "127.0.0.1", port, &payloadSize);
            if (payload != nullptr && (payload < datagram.data() || payloadSize < 0 ||
                                       payload + payloadSize > datagram.data() + datagram.size()))
                __builtin_trap();
        }
        Rely_Reset();
        break;
    }
    }
    return 0;
}
