// Connecting: blocking or not, with the engine's handshake when asked.
#include <cstdio>
#include <string>

#include <netinet/in.h>
#include <poll.h>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/core/mutex.h"
#include "runner/net/network_events.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_client.h"
#include "runner/net/websocket_url.h"

namespace {

// Opens connections for plain and WebSocket sockets, with the engine's handshake on top when
// asked. ConnectWrap is the way in: it starts the connection and either sees it through before
// returning or, with g_NetworkAsyncConnect, returns at once. In that case ProcessConnect has to be
// called repeatedly; it moves through m_connecting or m_webSocketConnecting, then
// m_handshakeInProgress, and posts the result. StartHandshake is the link between the two stages
// there, while the blocking path runs ProcessHandshake in its own loop.
void StartHandshake(ovSocket* socket)
{
    socket->m_handshakeStep = 0;
    socket->m_handshakeInProgress = true;
}

}  // namespace

// Answers 0 once connected or, in async mode, once the attempt is under way, and -1 or another
// negative code on failure. When the host does not resolve, the resolver's code is left in
// g_SocketLastResult.
int32_t ovSocket::Connect(const char* host, uint32_t port)
{
    sockaddr_in6 address{};
    int code = 0;
    const bool resolved = OsSocket_Resolve(host, &address, &code);
    g_SocketLastResult = code;
    if (!resolved) return -1;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    char text[64];
    OsSocket_AddressToText(reinterpret_cast<const sockaddr*>(&address), text, sizeof text);
    std::snprintf(m_address, sizeof m_address, "%s", text);
    m_port = port;

    if (m_handle == kOsSocketNone) {
        const int32_t created = CreateOSSocket();
        if (created != 0) return created < 0 ? created : -1;
    }
    // Linger with a zero time makes closing a TCP connection drop it at once, together with bytes
    // not yet sent.
    if (const uint32_t error = OsSocket_SetLinger(m_handle, true, 0); error != 0)
        g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", error);
    // With IPv6-only off, the same socket can also reach IPv4 hosts through mapped addresses.
    OsSocket_SetV6Only(m_handle, false);
    // Non-blocking before the connect, so that it returns at once with "in progress" and the wait
    // below can be held to g_NetworkConnectTimeoutMs.
    if (const uint32_t error = OsSocket_SetNonBlocking(m_handle, true); error != 0)
        g_DebugConsole->Output("ioctlsocket failed with error: %ld\n", static_cast<long>(error));

    int32_t result = 0;
    if (OsSocket_Connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const uint32_t error = OsSocket_LastError();
        if (error != OS_SOCKET_EWOULDBLOCK && error != OS_SOCKET_EINPROGRESS) {
            // The connect's own result; the reason goes to the console only.
            g_SocketLastResult = -1;
            g_DebugConsole->Output("Socket(%d): Connection to %s failed (%u)\n", m_id, host, error);
            Close();
            return -1;
        }
    }
    g_SocketLastResult = result;
    if (g_NetworkAsyncConnect) {
        m_connecting = true;
        // Replaces the start time ConnectWrap took, so time spent resolving the host does not
        // count against the limit. The socket stays non-blocking on this path.
        m_connectStart = Network_NowUS();
        return 0;
    }

    const int ready = OsSocket_Wait(m_handle, true, g_NetworkConnectTimeoutMs);
    uint32_t error = 0;
    if (ready == 0) {
        g_DebugConsole->Output("Socket(%d): Connection to %s failed (timeout)\n", m_id, host);
    } else if (ready > 0 && (ready & (POLLERR | POLLHUP)) == 0) {
        // Writable: connected; from now on sends wait (up to the send timeout) for room.
        OsSocket_SetNonBlocking(m_handle, false);
        return g_SocketLastResult;
    } else if (ready > 0 && OsSocket_PendingError(m_handle, &error)) {
        g_DebugConsole->Output("Socket(%d): Connection to %s failed (%u)\n", m_id, host, error);
    } else {
        g_DebugConsole->Output("Socket(%d): Connection to %s failed (unknown error)\n", m_id, host);
    }
    Close();
    return -1;
}

// Looks without waiting: 0 while still connecting, 1 when connected, -1 on failure. It neither
// closes the socket nor posts a result; ProcessConnect does both.
int32_t ovSocket::PollConnect()
{
    if (m_handle == kOsSocketNone) return -1;
    const int ready = OsSocket_Wait(m_handle, true, 0);
    if (ready == 0) return 0;
    uint32_t error = 0;
    const bool known = OsSocket_PendingError(m_handle, &error);
    // Poll reporting the socket ready is not enough, as a refused connection does that too; the
    // pending error must also be readable and zero.
    if (ready > 0 && (ready & (POLLERR | POLLHUP)) == 0 && known && error == 0) return 1;
    if (known)
        g_DebugConsole->Output("Socket(%d): Connection failed (%u)\n", m_id, error);
    else
        g_DebugConsole->Output("Socket(%d): Connection failed (unknown error)\n", m_id);
    return -1;
}

// Fills m_url, m_address and m_port from the URL text; on a parse error it answers false before
// touching the address or port.
bool ovSocket::TakeWebSocketUrl(const char* text, uint32_t port)
{
    std::string error;
    if (!WebSocketUrl_Parse(text, m_kind == SOCKET_KIND_WSS, &m_url, &error)) {
        g_DebugConsole->Output("Unable to parse WebSocket URL '%s'\n", text);
        return false;
    }
    if (m_kind == SOCKET_KIND_WSS && m_url.secure == 0) {
        g_DebugConsole->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", text);
        m_url.secure = 1;
        if (m_url.port == 80) m_url.port = 443;
    }
    // A port from the caller wins over the URL's. It is applied after the upgrade, so an explicit
    // 80 is kept even for wss.
    if (port != 0) m_url.port = port;
    std::snprintf(m_address, sizeof m_address, "%s", m_url.host.c_str());
    m_port = m_url.port;
    return true;
}

// Client and flag go together, so ProcessConnect no longer watches an attempt that is over. On a
// plain socket, which has no client, this changes nothing.
void ovSocket::DropWebSocketClient()
{
    m_client.reset();
    m_webSocketConnecting = false;
}

int32_t ovSocket::ConnectWrap(const char* host, uint32_t port, bool handshake)
{
    const bool webSocket = Socket_IsWebSocketKind(m_kind);
    if (webSocket && !TakeWebSocketUrl(host, port)) return -1;
    // Both flags are set before connecting: ProcessConnect reads the first to choose between
    // handshake and result, ProcessHandshake the second.
    m_handshakeWanted = handshake;
    m_handshakeEnabled = handshake;
    m_connectStart = Network_NowUS();
    int32_t result = 0;
    if (webSocket) {
        m_client = WebSocketClient_Create(m_id, m_url, m_protocol);
        m_webSocketConnecting = true;
    } else {
        result = Connect(host, port);
        if (result != 0) {
            g_DebugConsole->Output("Socket ConnectWrap failed error:%d\n", result > 0 ? -1 : result);
            return result > 0 ? -1 : result;
        }
    }
    // In async mode 0 means only that the attempt has started; success or failure comes later from
    // ProcessConnect.
    if (g_NetworkAsyncConnect) {
        g_DebugConsole->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                               handshake ? 1 : 0, m_id);
        return 0;
    }
    if (webSocket) {
        g_DebugConsole->Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", m_id,
                               m_url.host.c_str());
        // Bounded by the connect timeout on the network clock and, should
        // that clock stand still, by as many 50 ms waits as fit into it.
        const int64_t waits = static_cast<int64_t>(g_NetworkConnectTimeoutMs) / 50 + 1;
        int32_t state = WS_CLIENT_CONNECTING;
        // A timeout of 3000 ms allows 3000 / 50 + 1 = 61 waits; the extra one gives a timeout
        // below 50 ms at least one wait.
        for (int64_t i = 0; i < waits && Network_NowUS() - m_connectStart <= Network_ConnectLimitUS(); ++i) {
            state = m_client->WaitForConnect(50);
            if (state != WS_CLIENT_CONNECTING) break;
            // Servers are still processed between waits while this call holds the thread.
            Network_ProcessServers();
        }
        // Cleared on success too, otherwise ProcessConnect would post a result for a connection
        // this call has already answered for.
        m_webSocketConnecting = false;
        if (state != WS_CLIENT_OPEN) {
            DropWebSocketClient();
            return -1;
        }
    }
    if (handshake) {
        m_handshakeStep = 0;
        // No limit is needed here, as ProcessHandshake times itself out: it answers 1 to go on, 2
        // when done and 0 on failure. The 1 ms waits below keep the loop from spinning.
        for (;;) {
            result = ProcessHandshake();
            if (result != 1) break;
            Network_ProcessServers();
            if (webSocket)
                m_client->WaitForConnect(1);
            else
                OsSocket_Wait(m_handle, false, 1);
        }
        if (result == 0) {
            DropWebSocketClient();
            Close();
            return -1;
        }
    }
    g_DebugConsole->Output("Socket(%d): Synchronous connection completed\n", m_handle);
    return 0;
}

// The blocks run in stage order, so a connection that completes in this call also takes its first
// handshake step in it. Each attempt clears its stage flag as it ends, which keeps its result from
// being posted twice.
void ovSocket::ProcessConnect()
{
    const int64_t now = Network_NowUS();
    if (m_connecting) {
        const int32_t polled = PollConnect();
        if (polled == 0) {
            // The limit is tested only while the connection is still pending, so one that
            // completes late still counts as connected.
            if (now - m_connectStart > Network_ConnectLimitUS()) {
                g_DebugConsole->Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", m_id,
                                       static_cast<long long>(m_connectStart), static_cast<long long>(now));
                m_connecting = false;
                Close();
                Network_PostConnectResult(m_id, false);
            }
        } else if (polled < 0) {
            m_connecting = false;
            Close();
            Network_PostConnectResult(m_id, false);
        } else {
            m_connecting = false;
            // With a handshake wanted, success is not posted yet; the last block does that once
            // the server has confirmed.
            if (m_handshakeWanted)
                StartHandshake(this);
            else
                Network_PostConnectResult(m_id, true);
        }
    }
    if (m_webSocketConnecting && m_client != nullptr) {
        const int32_t state = m_client->State();
        if (state == WS_CLIENT_CONNECTING && now - m_connectStart > Network_ConnectLimitUS()) {
            g_DebugConsole->Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", m_id,
                                   static_cast<long long>(m_connectStart), static_cast<long long>(now));
            DropWebSocketClient();
            Network_PostConnectResult(m_id, false);
        } else if (state == WS_CLIENT_OPEN) {
            m_webSocketConnecting = false;
            if (m_handshakeWanted)
                StartHandshake(this);
            else
                Network_PostConnectResult(m_id, true);
        } else if (state == WS_CLIENT_FAILED) {
            DropWebSocketClient();
            Network_PostConnectResult(m_id, false);
        }
    }
    if (m_handshakeInProgress) {
        const int32_t step = ProcessHandshake();
        if (step == 2) {
            m_handshakeInProgress = false;
            Network_PostConnectResult(m_id, true);
        } else if (step == 0) {
            DropWebSocketClient();
            // Closed before the failure is posted, as in the other failing branches.
            Close();
            m_handshakeInProgress = false;
            Network_PostConnectResult(m_id, false);
        }
    }
}
