// A server: a listening socket and the connections it accepted. Unless it
// is raw, each connection passes the engine's connect handshake (greeting,
// answer, confirmation) before game code hears of it. Datagram servers
// receive on their one socket. Main thread only, under "SocketMutex".
#pragma once

#include <cstdint>
#include <vector>

#include <poll.h>

class ovSocket;

constexpr int32_t kServerMaxClientsLimit = 1014;
constexpr int32_t kServerClientSetCapacity = 1024;
// Connections the system completes and keeps for a stream server's later steps.
constexpr int32_t kServerListenBacklog = 5;

// The handshake records; both sides compare with the same fixed words.
constexpr char kHandshakeGreeting[] = "QW:Tessel-Connect";  // sent with its terminator: 18 bytes
constexpr int32_t kHandshakeGreetingSize = 18;
constexpr uint32_t kHandshakeAnswerWord1 = 0x51574331;
constexpr uint32_t kHandshakeAnswerWord2 = 0x7e55e1c0;
constexpr uint32_t kHandshakeAnswerSize = 16;
constexpr uint32_t kHandshakeConfirmWord1 = 0x51574332;
constexpr uint32_t kHandshakeConfirmWord2 = 0x0c0ffee5;
constexpr uint32_t kHandshakeConfirmSize = 12;
constexpr char kHandshakeRefusal[] = "QW:BYE";  // sent without its terminator: 6 bytes

// What the debugger link, a layer above, does with a server that serves it
// (m_debugger): its connections' packets go to `packet`, whole, and the end of
// their handshake and their disconnection to `connected`; game code hears of
// neither. Empty: such traffic is dropped.
struct DebugSocketHooks {
    void (*packet)(ovSocket* connection, const uint8_t* data, int32_t size) = nullptr;
    void (*connected)(ovSocket* connection, bool connected) = nullptr;
};
extern DebugSocketHooks g_DebugSocketHooks;

// A server id, or -1 (the reasons are raised or written to the debug console).
int32_t Network_CreateServer(uint32_t kind, uint32_t port, int32_t maxClients, bool raw);

class ovServer {
public:
    explicit ovServer(bool raw);
    ~ovServer();
    ovServer(const ovServer&) = delete;
    ovServer& operator=(const ovServer&) = delete;

    int32_t Start(uint32_t kind, uint32_t port, int32_t maxClients);
    void SetId(int32_t id);
    void Process();
    // The per-connection state machine; false when the connection was freed.
    // messageType as for ovSocket::PostData.
    bool HandleData(ovSocket* connection, const uint8_t* data, int32_t size, int32_t messageType = 0);
    // The upgrade request of a WebSocket server's connection (websocket_upgrade.cpp).
    bool HandleWebSocketUpgrade(ovSocket* connection, const uint8_t* data, int32_t size);
    bool RemoveClient(ovSocket* connection);

    ovSocket* m_listener = nullptr;
    // Entry 0 is the listening socket; null entries are free.
    std::vector<ovSocket*> m_clients;
    std::vector<uint8_t> m_readBuffer;
    int32_t m_id = -1;
    bool m_raw;
    bool m_debugger = false;  // the debugger link's server
    uint32_t m_kind = 0;
    int32_t m_maxClients = kServerMaxClientsLimit;
    int32_t m_clientCount = 0;

private:
    void ProcessStream();
    void ProcessDatagrams();
    // Takes one waiting connection; false when none waits.
    bool Accept();
    void Refuse(ovSocket* connection);
    void Disconnected(ovSocket* connection);
    void AddClient(ovSocket* connection);
    // Reused between steps: the poll set and its entries.
    std::vector<pollfd> m_pollSet;
    std::vector<ovSocket*> m_work;
};
