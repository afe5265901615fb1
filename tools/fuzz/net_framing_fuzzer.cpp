// Feeds arbitrary bytes to the network readers as received data. The first
// byte picks the reader: the engine's packet framing on a stream or a
// datagram socket, the WebSocket frame reader, or the reliable datagrams'
// unpacking; the second gives the size of the pieces the stream readers get
// the rest in, as reads from a socket would. Every payload handed on must
// lie inside the bytes given or the reader's own carry, a stream must stop
// at a frame it cannot take, and nothing may crash or hang.
//
// Then the same bytes arrive at the running game (tools/fuzz/action_game.h)
// from a peer on 127.0.0.1, a piece a frame: at a framed server of the game
// (the peer's first 16 bytes, sent alone, answer its handshake), at a
// datagram socket of the game, at one with reliable datagrams, or at a
// WebSocket server of the game (the bytes up to the first empty line, sent
// alone, the upgrade request). Each frame's network step
// reads them and the frame hands the game its networking events; the
// game's event reads every data event's buffer to the size the event
// gives. The game then destroys its socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/mutex.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/ov_server.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_frame.h"
#include "tools/fuzz/action_game.h"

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

// --- through the running game ---------------------------------------------------

using qwl::Value;

OVCVarRow s_createServer{"network_create_server", -1};
OVCVarRow s_createSocket{"network_create_socket_ext", -1};
OVCVarRow s_setConfig{"network_set_config", -1};
OVCVarRow s_destroy{"network_destroy", -1};
OVCVarRow s_find{"ds_map_find_value", -1};
OVCVarRow s_bufferSize{"buffer_get_size", -1};
OVCVarRow s_peek{"buffer_peek", -1};

enum class Road { Server, Datagrams, Reliable, WebSocketServer };
Road s_road = Road::Server;
int32_t s_socket = -1;

double Number(const Value& value) { return RValue_AsReal(value.get()); }

void Create(CInstance* self, CInstance* other)
{
    Value made, zero(0.0), clients(4.0), tcp(0.0), udp(1.0), ws(6.0), reliable(2.0), done;
    switch (s_road) {
    case Road::Server: qwl::CallBuiltin(self, other, made.get(), s_createServer, tcp, zero, clients); break;
    case Road::WebSocketServer: qwl::CallBuiltin(self, other, made.get(), s_createServer, ws, zero, clients); break;
    case Road::Datagrams:
    case Road::Reliable: qwl::CallBuiltin(self, other, made.get(), s_createSocket, udp, zero); break;
    }
    s_socket = static_cast<int32_t>(Number(made));
    if (s_road == Road::Reliable && s_socket >= 0) {
        Value socket(static_cast<double>(s_socket));
        qwl::CallBuiltin(self, other, done.get(), s_setConfig, reliable, socket);
    }
}

// The networking event: a data event's buffer is read to the size it gives.
void Networking(CInstance* self, CInstance* other)
{
    const int32_t map = action_game::AsyncLoad(self);
    if (map < 0) return;
    Value load(static_cast<double>(map)), typeKey("type"), bufferKey("buffer"), sizeKey("size"), type, buffer, size;
    qwl::CallBuiltin(self, other, type.get(), s_find, load, typeKey);
    if (Number(type) != static_cast<double>(NETWORK_EVENT_DATA)) return;
    qwl::CallBuiltin(self, other, buffer.get(), s_find, load, bufferKey);
    qwl::CallBuiltin(self, other, size.get(), s_find, load, sizeKey);
    Value held, byte, u8(1.0);
    qwl::CallBuiltin(self, other, held.get(), s_bufferSize, buffer);
    if (Number(size) < 0 || Number(size) > Number(held)) __builtin_trap();
    for (double at = 0; at < Number(size) && at < 4096; ++at) {
        Value offset(at);
        qwl::CallBuiltin(self, other, byte.get(), s_peek, buffer, offset, u8);
    }
}

void Destroy(CInstance* self, CInstance* other)
{
    if (s_socket < 0) return;
    Value socket(static_cast<double>(s_socket)), done;
    qwl::CallBuiltin(self, other, done.get(), s_destroy, socket);
    s_socket = -1;
}

uint16_t PortOf(int32_t id)
{
    MutexLock lock(Socket_Mutex());
    const SocketSlot* slot = Socket_Slot(id);
    if (slot == nullptr || !slot->used) return 0;
    const ovSocket* socket = slot->server != nullptr ? slot->server->m_listener : slot->socket;
    return socket != nullptr ? static_cast<uint16_t>(socket->m_port) : 0;
}

void ThroughTheGame(Road road, const uint8_t* data, size_t size, size_t piece)
{
    s_road = road;
    action_game::RunFrames(1, Create);
    const uint16_t port = s_socket >= 0 ? PortOf(s_socket) : 0;
    const bool stream = road == Road::Server || road == Road::WebSocketServer;
    const int peer = port != 0 ? socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0) : -1;
    // Each piece goes at once, as its own segment.
    const int one = 1;
    if (peer >= 0 && stream) setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (peer >= 0 && connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The server takes the connection and sends its handshake; the
        // peer's answer (or upgrade request) goes alone, as a peer waits
        // for what comes back before it sends more.
        action_game::RunFrames(1, nullptr, nullptr, Networking);
        size_t first = 0;
        if (road == Road::Server) first = size < kHandshakeAnswerSize ? size : kHandshakeAnswerSize;
        if (road == Road::WebSocketServer) {
            const std::string_view text(reinterpret_cast<const char*>(data), size);
            const size_t end = text.find("\r\n\r\n");
            first = end == std::string_view::npos ? size : end + 4;
        }
        if (first > 0) {
            if (send(peer, data, first, MSG_NOSIGNAL) < 0) first = size;
            action_game::RunFrames(2, nullptr, nullptr, Networking);
        }
        // A piece a frame, at most 32 frames: what is left goes with the last.
        const size_t pieces = (size - first + piece - 1) / piece;
        const size_t each = pieces > 32 ? (size - first + 31) / 32 : piece;
        for (size_t at = first; at < size; at += each) {
            const size_t count = size - at < each ? size - at : each;
            if (send(peer, data + at, count, MSG_NOSIGNAL) < 0) break;
            action_game::RunFrames(1, nullptr, nullptr, Networking);
        }
        close(peer);
        action_game::RunFrames(1, nullptr, nullptr, Networking);
    } else if (peer >= 0) {
        close(peer);
    }
    action_game::RunFrames(1, Destroy, nullptr, Networking);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    action_game::StartOnce({&s_createServer, &s_createSocket, &s_setConfig, &s_destroy, &s_find, &s_bufferSize, &s_peek});
    g_DebugConsole = &quiet;
    if (size < 2 || size > 1u << 20) return 0;
    const uint8_t* data = bytes + 2;
    const size_t length = size - 2;
    const size_t piece = 1 + bytes[1] * 4u;
    switch (bytes[0] % 4) {
    case 0:
        ReadPackets(data, length, piece, SOCKET_KIND_TCP);
        ThroughTheGame(Road::Server, data, length, piece);
        break;
    case 1:
        ReadPackets(data, length, piece, SOCKET_KIND_UDP);
        ThroughTheGame(Road::Datagrams, data, length, piece);
        break;
    case 2:
        ReadFrames(data, length, piece);
        ThroughTheGame(Road::WebSocketServer, data, length, piece);
        break;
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
        ThroughTheGame(Road::Reliable, data, length, piece);
        break;
    }
    }
    return 0;
}
