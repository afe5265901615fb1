// One connection or datagram endpoint game code or a server holds: its
// operating-system socket, buffers, connect and handshake progress, the
// engine's packet framing and the network events its traffic produces.
// Main thread only, under "SocketMutex" (runner/net/socket_table.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "runner/net/websocket_frame.h"
#include "runner/net/websocket_url.h"

class ovServer;
class WebSocketClient;

enum SocketKind : uint32_t {
    SOCKET_KIND_TCP = 0,
    SOCKET_KIND_UDP = 1,
    SOCKET_KIND_BLUETOOTH = 2,
    SOCKET_KIND_STREAM_OTHER = 3,
    SOCKET_KIND_DATAGRAM_A = 4,
    SOCKET_KIND_DATAGRAM_B = 5,
    SOCKET_KIND_WS = 6,
    SOCKET_KIND_WSS = 7,
};

// The states of connections a server accepted.
enum SocketState : uint32_t {
    SOCKET_STATE_NONE = 0,
    SOCKET_STATE_AWAIT_ANSWER = 1,
    SOCKET_STATE_CONNECTED = 2,
    SOCKET_STATE_CLOSED = 3,
    SOCKET_STATE_AWAIT_UPGRADE = 4,
};

// The engine's packet header: magic, header size 12, payload size (little-endian).
constexpr uint32_t kPacketMagic = 0xdeadc0de;
constexpr uint32_t kPacketHeaderSize = 12;
// The debugger link's packets travel on the same sockets and pass whole.
constexpr uint32_t kDebugPacketMagic = 0xbe11c0de;
constexpr uint32_t kDebugPacketHeaderSize = 44;
// A packet announcing more than this (header included) cannot be held: the
// connection is dropped rather than collecting it.
constexpr uint64_t kMaxPacketBytes = 64ull * 1024 * 1024;

constexpr int32_t kSocketReceiveBufferSize = 65536;
constexpr int32_t kAcceptedReceiveBufferSize = 4096;

inline bool Socket_IsStreamKind(uint32_t kind)
{
    return kind == SOCKET_KIND_TCP || kind == SOCKET_KIND_STREAM_OTHER || kind == SOCKET_KIND_WS ||
           kind == SOCKET_KIND_WSS;
}
inline bool Socket_IsDatagramKind(uint32_t kind)
{
    return kind == SOCKET_KIND_UDP || kind == SOCKET_KIND_DATAGRAM_A || kind == SOCKET_KIND_DATAGRAM_B;
}
inline bool Socket_IsWebSocketKind(uint32_t kind) { return kind == SOCKET_KIND_WS || kind == SOCKET_KIND_WSS; }

class ovSocket {
public:
    explicit ovSocket(uint32_t kind);
    // Wraps an accepted connection; gives it a receive buffer of 4096 bytes when asked.
    ovSocket(int handle, uint32_t kind, bool withReceiveBuffer);
    ~ovSocket();
    ovSocket(const ovSocket&) = delete;
    ovSocket& operator=(const ovSocket&) = delete;

    // The platform layer (ov_socket.cpp; the sends in socket_send.cpp).
    int32_t CreateOSSocket();
    int32_t Bind(const sockaddr* address, socklen_t length);
    int32_t Listen(int32_t backlog);
    int Accept();
    int64_t Recv(void* buffer, int32_t length, int flags);
    // The sender's text lives in one shared buffer the next call overwrites.
    int64_t RecvFrom(void* buffer, int32_t length, int flags, const char** addressText, uint32_t* port);
    // The bytes as they stand, in one call: bytes sent or negative. Nothing
    // goes ahead of the rest of a packet an earlier send left (-1 while the
    // system cannot take that rest).
    int64_t Send(const void* data, int64_t length);
    // The same for a packet or frame the runner built: what the system does
    // not take of it is kept and goes first, with the socket's next send or
    // its next network pass, so that the peer's stream is never cut inside
    // a packet. The call's own result, as Send.
    int64_t SendWhole(const void* data, int64_t length);
    // Offers the kept rest to the system once; true when none is left.
    bool SendUnsent();
    bool HasUnsent() const { return !m_unsent.empty(); }
    int32_t BytesAvailable();
    int32_t SetTimeouts(uint32_t receiveMs, uint32_t sendMs);
    int32_t SetAvoidTimeWait();
    void Close();
    int32_t Connect(const char* host, uint32_t port);
    int32_t PollConnect();
    void ReadPeerName();

    // Connecting (socket_connect.cpp) and the client's handshake (socket_handshake.cpp).
    int32_t ConnectWrap(const char* host, uint32_t port, bool handshake);
    // WebSocket kinds: parses and keeps the address (false when it is none).
    bool TakeWebSocketUrl(const char* text, uint32_t port);
    void DropWebSocketClient();
    void ProcessConnect();
    int32_t ProcessHandshake();

    // Framing and reading (socket_send.cpp, socket_framing.cpp, socket_read.cpp).
    int64_t SendPacket(const uint8_t* data, int32_t size);
    int64_t SendDatagram(const char* host, uint32_t port, const uint8_t* data, int32_t size, bool framed);
    bool UnpackPacket(const uint8_t** cursor, const uint8_t** end, const uint8_t** payload, int32_t* size);
    // `gone` is set when the server freed the connection while handling its data.
    bool ReadStream(ovServer* server, bool* gone = nullptr);
    void ReadDatagrams();
    // One datagram as it came: unpacked (reliable or framed) and posted.
    void ReadDatagram(const uint8_t* datagram, int32_t length);
    int32_t ReadExact(uint8_t* buffer, int32_t count);
    // messageType: 1 binary, 2 text for WebSocket data; 0 for other sockets.
    void PostData(int32_t size, const uint8_t* data, int32_t messageType = 0);

    // WebSocket sends (socket_websocket.cpp): with `framed` the engine header
    // goes in front; a server's connection sends one frame, a client socket
    // hands the message to its client. The size, or -1.
    int64_t SendWebSocket(const uint8_t* data, int32_t size, bool framed, bool text);
    // Reading a server's WebSocket connection once it upgraded.
    bool ReadWebSocketFrames(ovServer* server, int64_t filled, bool* gone);
    // Reading a client socket's messages.
    bool ReadWebSocketMessages();
    // A close frame from a server's connection (no status code when negative).
    void SendWebSocketClose(int32_t statusCode);

    // Broadcast and multicast (socket_broadcast.cpp).
    int32_t SendBroadcast(uint32_t port, const uint8_t* data, int32_t size);
    void SetMulticast(bool on);
    void UpdateMulticastGroups(const std::vector<uint32_t>& wanted);

    int m_handle;
    uint32_t m_kind;
    uint32_t m_flags = 0;
    socklen_t m_peerLength = 0;
    sockaddr_storage m_peer{};
    uint32_t m_state = SOCKET_STATE_NONE;
    bool m_debugger = false;
    bool m_connecting = false;
    bool m_webSocketConnecting = false;
    bool m_handshakeWanted = false;
    bool m_handshakeEnabled = false;
    bool m_handshakeInProgress = false;
    bool m_reliable = false;
    // Asked the system once for datagrams of one sender together (ReadDatagrams).
    bool m_coalescingAsked = false;
    bool m_raw = false;
    bool m_multicast = false;
    bool m_broadcastEnabled = false;
    // Set when the peer announced a packet too large to hold: the reader drops the connection.
    bool m_dropConnection = false;
    uint32_t m_handshakeStep = 0;
    int64_t m_handshakeStart = 0;
    int64_t m_connectStart = 0;
    std::vector<uint8_t> m_receive;
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_carry;
    int32_t m_carryCount = 0;
    int32_t m_id = -1;
    char m_address[64] = "";
    uint32_t m_port = 0;
    uint32_t m_otherPort = 0;
    uint32_t m_receiveTimeout = 120;
    uint32_t m_sendTimeout = 120;
    ovServer* m_owner = nullptr;
    std::vector<uint32_t> m_joinedGroups;

    // WebSocket kinds: the address connected to, the protocol named in the
    // upgrade, the client of an outgoing connection, the frame reader of a
    // server's connection and its upgrade request while it arrives.
    WebSocketUrl m_url;
    std::string m_protocol;
    std::unique_ptr<WebSocketClient> m_client;
    WebSocketReader m_frames;
    std::string m_upgradeRequest;

private:
    // The rest of a packet the system took only in part, from m_unsentFrom on.
    std::vector<uint8_t> m_unsent;
    size_t m_unsentFrom = 0;
    // The last host text a datagram went to that names its address without
    // the resolver (SendTo), and that address: a game names its peer on
    // every send, and reading the text again would give the same address.
    char m_datagramHost[16] = "";
    sockaddr_in6 m_datagramAddress{};

    // SendWhole for a length known not to be negative, and one datagram to
    // a host (0 when the system took it whole, else negative): both inlined
    // into the sends of socket_send.cpp.
    int64_t SendKeepingRest(const void* data, int64_t length);
    int32_t SendTo(const char* host, uint32_t port, const void* data, int32_t length);

    bool TakeCarry(const uint8_t** cursor, const uint8_t** end);
    void KeepInCarry(const uint8_t* from, const uint8_t* end);
};
