// The socket record and its calls into the platform layer.
#include "runner/net/ov_socket.h"

#include <cstdio>
#include <cstring>

#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_client.h"

// Opens nothing yet: the handle stays kOsSocketNone until CreateOSSocket, and closing before then
// does nothing.
ovSocket::ovSocket(uint32_t kind) : m_handle(kOsSocketNone), m_kind(kind) {}

ovSocket::ovSocket(int handle, uint32_t kind, bool withReceiveBuffer) : m_handle(handle), m_kind(kind)
{
    if (withReceiveBuffer) m_receive.resize(kAcceptedReceiveBufferSize);
}

// The record owns its handle. Copying is deleted, so no second record can close the same one.
ovSocket::~ovSocket() { Close(); }

// Gives 0 when a socket is open already or was set up, -1 for a plain failure, or the negated
// system code of an option that was refused.
int32_t ovSocket::CreateOSSocket()
{
    if (m_handle != kOsSocketNone) return 0;
    // Narrower than Socket_IsStreamKind: SOCKET_KIND_STREAM_OTHER is not included, so kinds 2 to 5
    // all leave with -1 before anything is opened.
    const bool stream = m_kind == SOCKET_KIND_TCP || m_kind == SOCKET_KIND_WS || m_kind == SOCKET_KIND_WSS;
    if (!stream && m_kind != SOCKET_KIND_UDP) return -1;
    m_handle = OsSocket_Open(stream);
    if (m_handle == kOsSocketNone) {
        g_DebugConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (stream) {
        if (const uint32_t code = OsSocket_SetNoDelay(m_handle, true); code != 0) {
            g_DebugConsole->Output("Error (0x%8x): Could not set socket option\n", code);
            return -static_cast<int32_t>(code);
        }
        // Read here once, so m_debugger has to be set before this call. Lingering for zero seconds
        // makes closing reset the connection instead of leaving it in TIME_WAIT.
        if (const uint32_t code = OsSocket_SetLinger(m_handle, m_debugger, 0); code != 0) {
            g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", code);
            return -static_cast<int32_t>(code);
        }
    }
    // With IPV6_V6ONLY off, an IPv6 socket also carries IPv4 traffic, as mapped addresses.
    if (OsSocket_SetV6Only(m_handle, false) != 0) {
        g_DebugConsole->Output("Error attempting to set IPV6_V6ONLY\n");
        return -1;
    }
    // A failure here is only logged; setup goes on and can still return 0.
    if (OsSocket_SetNonBlocking(m_handle, true) != 0) g_DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    if (const uint32_t code = OsSocket_SetReceiveTimeout(m_handle, m_receiveTimeout); code != 0)
        return -static_cast<int32_t>(code);
    if (const uint32_t code = OsSocket_SetSendTimeout(m_handle, m_sendTimeout); code != 0)
        return -static_cast<int32_t>(code);
    return 0;
}

// The address is first tried without SO_REUSEADDR, which is set only once that bind has failed.
int32_t ovSocket::Bind(const sockaddr* address, socklen_t length)
{
    if (OsSocket_Bind(m_handle, address, length) == 0) return 0;
    g_DebugConsole->Output("Error (0x%8x): Can't bind port\n", OsSocket_LastError());
    g_DebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    OsSocket_SetReuseAddress(m_handle);
    if (OsSocket_Bind(m_handle, address, length) == 0) return 0;
    g_DebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", OsSocket_LastError());
    return -1;
}

int32_t ovSocket::Listen(int32_t backlog)
{
    if (OsSocket_Listen(m_handle, backlog) == 0) return 0;
    g_DebugConsole->Output("Error: Can't listen to socket\n");
    return -1;
}

// The caller gets kOsSocketNone both when nothing waits and on an error; only the error is
// printed. The peer's address lands in this listening socket's m_peer, where the next accepted
// connection replaces it.
int ovSocket::Accept()
{
    socklen_t length = 0;
    const int connection = OsSocket_Accept(m_handle, &m_peer, &length);
    m_peerLength = length;
    // Would-block only says that no connection is waiting.
    if (connection == kOsSocketNone && OsSocket_LastError() != OS_SOCKET_EWOULDBLOCK) Socket_PrintLastError();
    return connection;
}

int64_t ovSocket::Recv(void* buffer, int32_t length, int flags)
{
    return OsSocket_Recv(m_handle, buffer, static_cast<size_t>(length), flags | static_cast<int>(m_flags));
}

int64_t ovSocket::RecvFrom(void* buffer, int32_t length, int flags, const char** addressText, uint32_t* port)
{
    static char s_text[256];
    sockaddr_storage from{};
    socklen_t fromLength = 0;
    const int64_t count = OsSocket_RecvFrom(m_handle, buffer, static_cast<size_t>(length),
                                            flags | static_cast<int>(m_flags), &from, &fromLength);
    // Emptied first, so a failed receive reports no sender and port 0 rather than the previous
    // datagram's sender.
    s_text[0] = '\0';
    // Zero counts as success: an empty datagram still has a sender.
    if (count >= 0) OsSocket_AddressToText(reinterpret_cast<const sockaddr*>(&from), s_text, sizeof s_text);
    *addressText = s_text;
    *port = count >= 0 ? OsSocket_AddressPort(reinterpret_cast<const sockaddr*>(&from)) : 0;
    return count;
}

int32_t ovSocket::BytesAvailable() { return m_handle == kOsSocketNone ? 0 : OsSocket_BytesAvailable(m_handle); }

// The values are stored before the handle is checked, so a socket not yet open gets them in
// CreateOSSocket. Codes come back positive here, not negated as there.
int32_t ovSocket::SetTimeouts(uint32_t receiveMs, uint32_t sendMs)
{
    m_receiveTimeout = receiveMs;
    m_sendTimeout = sendMs;
    if (m_handle == kOsSocketNone) return 0;
    if (const uint32_t code = OsSocket_SetReceiveTimeout(m_handle, receiveMs); code != 0)
        return static_cast<int32_t>(code);
    return static_cast<int32_t>(OsSocket_SetSendTimeout(m_handle, sendMs));
}

int32_t ovSocket::SetAvoidTimeWait()
{
    const uint32_t code = OsSocket_SetLinger(m_handle, true, 0);
    if (code == 0) return 0;
    g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", code);
    return static_cast<int32_t>(code);
}

void ovSocket::Close()
{
    if (m_handle == kOsSocketNone) return;
    OsSocket_Close(m_handle);
    // Makes a second Close, such as the destructor's after an explicit one, return early.
    m_handle = kOsSocketNone;
    // The kept rest belongs to the closed stream; sent on a later connection, it would begin in
    // the middle of a packet.
    m_unsent.clear();
    m_unsentFrom = 0;
}

// When the peer is unknown or its address is neither IPv4 nor IPv6, m_address and m_otherPort keep
// their earlier values.
void ovSocket::ReadPeerName()
{
    sockaddr_storage peer{};
    socklen_t length = 0;
    if (!OsSocket_PeerAddress(m_handle, &peer, &length)) return;
    const auto* address = reinterpret_cast<const sockaddr*>(&peer);
    if (address->sa_family != AF_INET && address->sa_family != AF_INET6) return;
    OsSocket_AddressToText(address, m_address, sizeof m_address);
    m_otherPort = OsSocket_AddressPort(address);
}
