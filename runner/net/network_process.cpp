/*
 * Runs one network pass over the whole socket table under its mutex. Server rows process their own
 * listener and clients; other rows advance a pending connect, push out unsent bytes and then read.
 * Reliable delivery is updated last, after the reads.
 */
#include "runner/core/mutex.h"
#include "runner/net/network.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"

void Network_Update() { Network_ProcessAll(); }

void Network_ProcessAll()
{
    // Asked once for the whole pass, so that one rebuild reaches the multicast sockets in all used
    // rows.
    const bool rebuilt = Socket_RefreshInterfaces();
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        SocketSlot* slot = Socket_Slot(id);
        if (!slot->used) continue;
        if (slot->server != nullptr) {
            ovSocket* listener = slot->server->m_listener;
            if (rebuilt && listener != nullptr && listener->m_multicast)
                listener->UpdateMulticastGroups(Socket_LinkLocalInterfaces());
            slot->server->Process();
            continue;
        }
        ovSocket* socket = slot->socket;
        if (socket == nullptr) continue;
        if (rebuilt && socket->m_multicast) socket->UpdateMulticastGroups(Socket_LinkLocalInterfaces());
        socket->ProcessConnect();
        // The rest of a packet the system took in part goes as soon as it can,
        // whether or not game code sends again.
        if (socket->HasUnsent()) socket->SendUnsent();
        // A server's accepted connections are read by its own poll, and a socket still connecting
        // or shaking hands is not read here.
        if (slot->serverClient || socket->m_receive.empty() || socket->m_connecting ||
            socket->m_webSocketConnecting || socket->m_handshakeInProgress)
            continue;
        if (Socket_IsStreamKind(socket->m_kind))
            socket->ReadStream(nullptr);
        else
            socket->ReadDatagrams();
    }
    Rely_Update();
}
