// Sends: the engine's packets (a 12-byte header of magic, header size and
// payload size in front of the payload) over a connection or as datagrams,
// and the rest of a packet the system took only in part, which goes ahead
// of anything else on the connection. Each send leaves in the call that
// makes it, one system call each; the framing, the system call and the
// check of what it took are kept in this file so that they compile into one
// function per send, with no calls between them but the system's.
#include <cstring>

#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

namespace {

// The header goes in front of the payload in one buffer, so that one plain
// send() carries both.
inline void WriteHeader(uint8_t* bytes, int32_t size)
{
    Net_WriteU32(bytes, kPacketMagic);
    Net_WriteU32(bytes + 4, kPacketHeaderSize);
    Net_WriteU32(bytes + 8, static_cast<uint32_t>(size));
}

}  // namespace

bool ovSocket::SendUnsent()
{
    if (m_unsent.empty()) return true;
    const int64_t sent = OsSocket_Send(m_handle, m_unsent.data() + m_unsentFrom, m_unsent.size() - m_unsentFrom,
                                       static_cast<int>(m_flags));
    if (sent > 0) m_unsentFrom += static_cast<size_t>(sent);
    // A connection the system no longer serves takes the rest with it.
    const bool broken = sent < 0 && OsSocket_LastError() != OS_SOCKET_EWOULDBLOCK;
    if (!broken && m_unsentFrom < m_unsent.size()) return false;
    m_unsent.clear();
    m_unsentFrom = 0;
    return !broken;
}

int64_t ovSocket::Send(const void* data, int64_t length)
{
    if (length < 0) return -1;
    if (HasUnsent() && !SendUnsent()) return -1;
    return OsSocket_Send(m_handle, data, static_cast<size_t>(length), static_cast<int>(m_flags));
}

[[gnu::always_inline]] inline int64_t ovSocket::SendKeepingRest(const void* data, int64_t length)
{
    if (HasUnsent() && !SendUnsent()) return -1;
    const int64_t sent = OsSocket_Send(m_handle, data, static_cast<size_t>(length), static_cast<int>(m_flags));
    if (sent >= 0 && sent < length) [[unlikely]] {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_unsent.assign(bytes + sent, bytes + length);
        m_unsentFrom = 0;
    }
    return sent;
}

int64_t ovSocket::SendWhole(const void* data, int64_t length)
{
    if (length < 0) return -1;
    return SendKeepingRest(data, length);
}

int64_t ovSocket::SendPacket(const uint8_t* data, int32_t size)
{
    if (size < 0) return -1;
    if (g_RunnerOptions.networkDebug) [[unlikely]] {
        g_DebugConsole->Output("WRI : ");
        Socket_HexDump(data, size);
    }
    const size_t total = static_cast<size_t>(size) + kPacketHeaderSize;
    if (m_send.size() < total) m_send.resize(total);
    WriteHeader(m_send.data(), size);
    if (size > 0) std::memcpy(m_send.data() + kPacketHeaderSize, data, static_cast<size_t>(size));
    const int64_t sent = SendKeepingRest(m_send.data(), static_cast<int64_t>(total));
    return sent < 0 ? -1 : sent;
}

[[gnu::always_inline]] inline int32_t ovSocket::SendTo(const char* host, uint32_t port, const void* data, int32_t length)
{
    sockaddr_in6 address{};
    int code = 0;
    if (m_datagramHost[0] != '\0' && host != nullptr && std::strcmp(host, m_datagramHost) == 0) {
        address = m_datagramAddress;
    } else if (OsSocket_ResolveWithoutResolver(host, &address)) {
        if (std::strlen(host) < sizeof m_datagramHost) {
            std::strcpy(m_datagramHost, host);
            m_datagramAddress = address;
        }
    } else {
        const bool resolved = OsSocket_Resolve(host, &address, &code);
        g_SocketLastResult = code;
        // An unknown host is a failure whatever the resolver answered.
        if (!resolved) return code < 0 ? code : -1;
    }
    g_SocketLastResult = code;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    const int64_t sent = OsSocket_SendTo(m_handle, data, static_cast<size_t>(length), static_cast<int>(m_flags),
                                         reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0) [[unlikely]] {
        Socket_PrintLastError();
        return -2;
    }
    return sent == length ? 0 : -3;
}

int64_t ovSocket::SendDatagram(const char* host, uint32_t port, const uint8_t* data, int32_t size, bool framed)
{
    if (size < 0) return -1;
    // Without the header the bytes go as they lie.
    const uint8_t* out = data;
    const size_t total = static_cast<size_t>(size) + (framed ? kPacketHeaderSize : 0);
    if (framed) {
        if (m_send.size() < total) m_send.resize(total);
        WriteHeader(m_send.data(), size);
        if (size > 0) std::memcpy(m_send.data() + kPacketHeaderSize, data, static_cast<size_t>(size));
        out = m_send.data();
    }
    const int32_t result = SendTo(host, port, out, static_cast<int32_t>(total));
    return result == 0 ? static_cast<int64_t>(total) : result;
}
