/*
 * Runs listening servers, from claiming a socket table row and binding a port to serving clients
 * once per network pass. A stream server polls its listener and connections together; a datagram
 * server drains its one socket. An accepted connection moves through an upgrade request or a
 * greeting and answer, or straight to connected when raw, and its data is passed on only once
 * connected. The server owns its listener, while accepted connections sit in table rows, except
 * the debugger's, which have none and are deleted here. Creation takes the socket mutex, and
 * Network_ProcessAll holds it around Process.
 */
#include "runner/net/ov_server.h"

#include <cstdio>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/mutex.h"
#include "runner/net/network_events.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

namespace {

// Large enough for any UDP datagram, whose length field cannot exceed 65535.
constexpr int32_t kServerReadBufferSize = 65536;
constexpr int32_t kServerReadGrowth = 32768;

}  // namespace

int32_t Network_CreateServer(uint32_t kind, uint32_t port, int32_t maxClients, bool raw)
{
    MutexLock lock(Socket_Mutex());
    if (maxClients > kServerMaxClientsLimit) {
        Error_Show("Maximum number of clients for server must be less than %d on this platform",
                   kServerMaxClientsLimit);
        return -1;
    }
    if (maxClients < 1) {
        Error_Show("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    if (kind == SOCKET_KIND_BLUETOOTH) {
        Error_Show("Error: Bluetooth not yet implemented");
        return -1;
    }
    if (kind == SOCKET_KIND_WSS) {
        Error_Show("Error: WSS not yet implemented");
        return -1;
    }
    // Arguments are checked before this, so a refused call never takes a row.
    const int32_t id = Socket_AllocSlot();
    if (id < 0) {
        Error_Show("Cannot allocate anymore sockets");
        return -1;
    }
    auto* server = new ovServer(raw);
    Socket_Slot(id)->server = server;
    if (server->Start(kind, port, maxClients) != 0) {
        // The row lets go of the server before it is deleted, so FreeSocket does not find a
        // dangling pointer there.
        Socket_Slot(id)->server = nullptr;
        delete server;
        FreeSocket(id);
        return -1;
    }
    // Must follow a successful Start, because SetId also copies the id to the listener that Start
    // creates.
    server->SetId(id);
    return id;
}

// Either hook may be null, so they are tested before each call.
DebugSocketHooks g_DebugSocketHooks;

ovServer::ovServer(bool raw) : m_readBuffer(kServerReadBufferSize), m_raw(raw) {}

ovServer::~ovServer()
{
    // The first entry of m_clients is this same object, so it must not be deleted through that set
    // as well.
    delete m_listener;
    m_listener = nullptr;
}

// Returns 0 once the port is bound and, for stream kinds, listening. A failure after the listener
// is made deletes it and leaves m_listener null, which Process takes as nothing to do.
int32_t ovServer::Start(uint32_t kind, uint32_t port, int32_t maxClients)
{
    m_maxClients = maxClients;
    m_kind = kind;
    if (kind > SOCKET_KIND_WSS || kind == SOCKET_KIND_BLUETOOTH) return -1;
    delete m_listener;
    m_listener = new ovSocket(kind);
    if (m_listener->CreateOSSocket() != 0 || m_listener->m_handle == kOsSocketNone) {
        g_DebugConsole->Output("Error: Can't open main server socket\n");
        delete m_listener;
        m_listener = nullptr;
        return -1;
    }
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(static_cast<uint16_t>(port));
    if (const int32_t bound = m_listener->Bind(reinterpret_cast<const sockaddr*>(&any), sizeof any); bound != 0) {
        g_DebugConsole->Output("cannot bind port ");
        delete m_listener;
        m_listener = nullptr;
        return bound;
    }
    if (Socket_IsStreamKind(kind)) {
        if (const int32_t listened = m_listener->Listen(kServerListenBacklog); listened != 0) {
            g_DebugConsole->Output("cannot listen on selected port");
            delete m_listener;
            m_listener = nullptr;
            return listened;
        }
    } else {
        m_listener->m_receive.resize(kServerReadBufferSize);
    }
    // Port 0 asks the system for one: the listener knows which it got.
    m_listener->m_port = port != 0 ? port : OsSocket_LocalPort(m_listener->m_handle);
    // Entry 0 is the listener, so that one poll covers it and the clients. Clients start at index
    // 1, and m_clientCount leaves the listener out: with two clients the set holds three entries
    // and the count is 2.
    m_clients.assign(1, m_listener);
    m_clients.reserve(kServerClientSetCapacity);
    m_clientCount = 0;
    return 0;
}

void ovServer::SetId(int32_t id)
{
    m_id = id;
    if (m_listener != nullptr) m_listener->m_id = id;
}

bool ovServer::RemoveClient(ovSocket* connection)
{
    // Starting at 1 keeps the listener from being removed. A connection that is not in the set
    // returns false and leaves the count alone.
    for (size_t i = 1; i < m_clients.size(); ++i) {
        if (m_clients[i] != connection) continue;
        m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(i));
        --m_clientCount;
        return true;
    }
    return false;
}

// Does not touch m_clientCount: Accept raises it just before calling, and RemoveClient lowers it.
void ovServer::AddClient(ovSocket* connection) { m_clients.push_back(connection); }

void ovServer::Process()
{
    if (m_listener == nullptr) return;
    if (Socket_IsStreamKind(m_kind))
        ProcessStream();
    else
        ProcessDatagrams();
}

void ovServer::ProcessStream()
{
    m_pollSet.clear();
    // m_work[i] is the socket behind m_pollSet[i], so both must be filled together. Looping over
    // this copy also lets Accept and Disconnected change m_clients during the loop.
    m_work.clear();
    for (ovSocket* entry : m_clients) {
        if (entry == nullptr || entry->m_handle == kOsSocketNone) continue;
        m_pollSet.push_back(pollfd{entry->m_handle, POLLIN, 0});
        m_work.push_back(entry);
    }
    // A timeout of 0 returns at once, so an idle server does not hold up the step.
    const int ready = poll(m_pollSet.data(), m_pollSet.size(), 0);
    if (ready < 0) Socket_PrintLastError();
    if (ready <= 0) return;
    for (size_t i = 0; i < m_work.size(); ++i) {
        // poll reports POLLHUP and POLLERR without being asked. They lead to a read too, so that a
        // broken connection is noticed and cleaned up.
        if ((m_pollSet[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        ovSocket* entry = m_work[i];
        if (entry == m_listener) {
            // One a step: the system keeps the others queued for the steps after.
            Accept();
            continue;
        }
        bool gone = false;
        const bool read = entry->ReadStream(this, &gone);
        // Tested before entry is used again, because a connection that fails its login may already
        // have been deleted by HandleData.
        if (gone) continue;
        if (!read || entry->m_dropConnection) Disconnected(entry);
    }
}

void ovServer::Disconnected(ovSocket* connection)
{
    g_DebugConsole->Output("Client(%d) Disconnected: %s\n", connection->m_id, connection->m_address);
    // Everything the event needs is copied first, since the connection may no longer exist after
    // FreeSocketObject or the delete.
    const bool wasConnected = connection->m_state == SOCKET_STATE_CONNECTED;
    const uint32_t port = connection->m_port;
    const uint32_t otherPort = connection->m_otherPort;
    char address[sizeof connection->m_address];
    std::memcpy(address, connection->m_address, sizeof address);
    if (m_debugger && wasConnected && g_DebugSocketHooks.connected != nullptr)
        g_DebugSocketHooks.connected(connection, false);
    RemoveClient(connection);
    connection->Close();
    connection->m_state = SOCKET_STATE_CLOSED;
    const int32_t row = FreeSocketObject(connection);
    // A negative row means the table did not hold this connection, as with the debugger's, so it
    // is deleted here.
    if (row < 0) delete connection;
    // Only a connection that had reached connected is reported, so a peer that leaves during the
    // handshake raises no disconnect event.
    if (wasConnected && !m_debugger) Network_PostConnectEvent(m_id, row, port, otherPort, address, false);
}

// Called before the connection has a row or a place in m_clients, which is why it can be closed
// and deleted directly.
void ovServer::Refuse(ovSocket* connection)
{
    connection->ReadPeerName();
    g_DebugConsole->Output("Client Refused: %s\n", connection->m_address);
    if (connection->Send(kHandshakeRefusal, 6) != 6) g_DebugConsole->Output("send error");
    connection->Close();
    delete connection;
}

bool ovServer::Accept()
{
    const int handle = m_listener->Accept();
    // False means no connection was taken; a refused one still returns true.
    if (handle == kOsSocketNone) return false;
    OsSocket_SetNonBlocking(handle, true);
    auto* connection = new ovSocket(handle, m_kind, true);
    connection->m_owner = this;
    connection->m_raw = m_raw;
    connection->m_debugger = m_debugger;
    connection->m_peer = m_listener->m_peer;
    connection->m_peerLength = m_listener->m_peerLength;
    // A full server still accepts, so that the peer is told instead of waiting in the queue. With
    // m_maxClients at 2, the third peer is refused.
    if (m_clientCount >= m_maxClients) {
        Refuse(connection);
        return true;
    }
    // The debugger's connections stay out of the socket table: game code can
    // neither name nor free them, and a full table does not turn them away.
    int32_t row = -1;
    if (!m_debugger) {
        row = Socket_AllocSlot();
        if (row < 0) {
            Refuse(connection);
            return true;
        }
        SocketSlot* slot = Socket_Slot(row);
        slot->serverClient = true;
        slot->socket = connection;
    }
    ++m_clientCount;
    AddClient(connection);
    connection->ReadPeerName();
    g_DebugConsole->Output("Client(%d) Connected: %s\n", row, connection->m_address);
    connection->m_port = m_listener->m_port;
    connection->m_id = row;
    if (m_kind == SOCKET_KIND_WS) {
        // The upgrade request comes first.
        connection->m_state = SOCKET_STATE_AWAIT_UPGRADE;
        return true;
    }
    // A raw server exchanges no greeting, so the connection is announced at once.
    if (m_raw) {
        connection->m_state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(m_id, row, connection->m_port, connection->m_otherPort, connection->m_address, true);
        return true;
    }
    // The connect event waits until HandleData has seen the right answer to the greeting.
    connection->m_state = SOCKET_STATE_AWAIT_ANSWER;
    if (connection->Send(kHandshakeGreeting, kHandshakeGreetingSize) != kHandshakeGreetingSize) {
        RemoveClient(connection);
        g_DebugConsole->Output("send error");
        // No row holds a debugger connection to free it later.
        if (m_debugger) delete connection;
    }
    return true;
}

void ovServer::ProcessDatagrams()
{
    ovSocket* listener = m_listener;
    // Read until none waits: an empty datagram at the head of the queue
    // counts as no bytes pending, yet those behind it must still be read.
    for (;;) {
        const int32_t pending = listener->BytesAvailable();
        // Grows by one step at a time: 70000 pending bytes take a 65536-byte buffer to 98304.
        if (pending > static_cast<int32_t>(m_readBuffer.size())) m_readBuffer.resize(m_readBuffer.size() + kServerReadGrowth);
        const char* from = nullptr;
        uint32_t port = 0;
        const int64_t count = listener->RecvFrom(m_readBuffer.data(), static_cast<int32_t>(m_readBuffer.size()),
                                                 MSG_DONTWAIT, &from, &port);
        // Any negative count ends the loop, whether the queue is empty or the read failed.
        if (count < 0) break;
        // The sender is stored in the listener before the data is handled, because a server's data
        // events take their address and port from there.
        std::snprintf(listener->m_address, sizeof listener->m_address, "%s", from);
        listener->m_port = port;
        listener->m_otherPort = port;
        HandleData(listener, m_readBuffer.data(), static_cast<int32_t>(count));
    }
}

// Sorts incoming bytes by kind and then by the connection's state. False after a failed login
// means the connection has been released and must not be used again.
bool ovServer::HandleData(ovSocket* connection, const uint8_t* data, int32_t size, int32_t messageType)
{
    if (!Socket_IsStreamKind(m_kind)) {
        const uint8_t* cursor = data;
        const uint8_t* end = data + size;
        const uint8_t* payload = nullptr;
        int32_t payloadSize = 0;
        // At most one packet is taken from a datagram, and one that does not unpack is dropped
        // without ending anything.
        if (connection->UnpackPacket(&cursor, &end, &payload, &payloadSize)) connection->PostData(payloadSize, payload);
        return true;
    }
    if (connection->m_state == SOCKET_STATE_AWAIT_UPGRADE) return HandleWebSocketUpgrade(connection, data, size);
    if (connection->m_state == SOCKET_STATE_AWAIT_ANSWER) {
        // The answer must arrive whole and alone. The size is compared first, so a chunk of
        // another length is rejected before its words are read.
        const bool answered = size == static_cast<int32_t>(kHandshakeAnswerSize) &&
                              Net_ReadU32(data) == kHandshakeAnswerWord1 && Net_ReadU32(data + 4) == kHandshakeAnswerWord2 &&
                              Net_ReadU32(data + 8) == kHandshakeAnswerSize;
        if (!answered) {
            g_DebugConsole->Output("ERROR: login failed\n");
            RemoveClient(connection);
            if (FreeSocketObject(connection) < 0) delete connection;
            return false;
        }
        uint8_t confirmation[kHandshakeConfirmSize];
        Net_WriteU32(confirmation, kHandshakeConfirmWord1);
        Net_WriteU32(confirmation + 4, kHandshakeConfirmWord2);
        Net_WriteU32(confirmation + 8, kHandshakeConfirmSize);
        // A WebSocket peer expects message frames, so the same confirmation bytes are wrapped for
        // it.
        if (m_kind == SOCKET_KIND_WS)
            connection->SendWebSocket(confirmation, sizeof confirmation, false, false);
        else
            connection->SendWhole(confirmation, sizeof confirmation);
        // Set before the hook or the event, so whoever is told of the connection finds it
        // connected.
        connection->m_state = SOCKET_STATE_CONNECTED;
        if (m_debugger) {
            if (g_DebugSocketHooks.connected != nullptr) g_DebugSocketHooks.connected(connection, true);
            return true;
        }
        Network_PostConnectEvent(m_id, connection->m_id, connection->m_port, connection->m_otherPort,
                                 connection->m_address, true);
        return true;
    }
    if (connection->m_state == SOCKET_STATE_CONNECTED && m_debugger) {
        // The size test guards the two header reads. Debugger data without this header is dropped,
        // and none of it becomes a game event.
        const bool debugPacket = size >= static_cast<int32_t>(kPacketHeaderSize) && Net_ReadU32(data) == kDebugPacketMagic &&
                                 Net_ReadU32(data + 4) == kDebugPacketHeaderSize;
        if (debugPacket && g_DebugSocketHooks.packet != nullptr) g_DebugSocketHooks.packet(connection, data, size);
        return true;
    }
    // Data in any other state is ignored, and the connection stays open.
    if (connection->m_state == SOCKET_STATE_CONNECTED) connection->PostData(size, data, messageType);
    return true;
}
