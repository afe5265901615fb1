// Broadcast over IPv4 and multicast to the IPv6 all-nodes group on every
// interface with a link-local address.
#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

int32_t ovSocket::SendBroadcast(uint32_t port, const uint8_t* data, int32_t size)
{
    if (m_handle == kOsSocketNone || size < 0) return -1;
    int32_t result = 0;
    bool send = true;
    if (!m_broadcastEnabled) {
        m_broadcastEnabled = true;
        if (const uint32_t code = OsSocket_SetBroadcast(m_handle); code != 0) {
            g_DebugConsole->Output("Error setting SO_BROADCAST option (%u)\n", code);
            send = false;
            result = -1;
        }
    }
    if (send) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(static_cast<uint16_t>(port));
        // The IPv4 broadcast address in its IPv4-mapped form, since the destination has to be a
        // sockaddr_in6.
        inet_pton(AF_INET6, "::ffff:255.255.255.255", &to.sin6_addr);
        const int64_t sent = OsSocket_SendTo(m_handle, data, static_cast<size_t>(size), static_cast<int>(m_flags),
                                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent < 0) {
            g_DebugConsole->Output("Error sending broadcast message to 255.255.255.255:%d (%u)\n",
                                   static_cast<int32_t>(port), OsSocket_LastError());
            result = -2;
        } else if (sent != size) {
            result = -3;
        }
    }
    if (m_multicast) {
        for (const uint32_t index : Socket_LinkLocalInterfaces()) {
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(static_cast<uint16_t>(port));
            // FF02::1 exists on every link, so the scope id has to name the interface the copy
            // leaves by.
            to.sin6_scope_id = index;
            inet_pton(AF_INET6, "ff02::1", &to.sin6_addr);
            const int64_t sent = OsSocket_SendTo(m_handle, data, static_cast<size_t>(size), static_cast<int>(m_flags),
                                                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (sent < 0) {
                g_DebugConsole->Output("Failed to send multicast message to [FF02::1%%%u]:%d: (%u)\n", index,
                                       static_cast<int32_t>(port), OsSocket_LastError());
                result = -2;
            }
        }
    }
    return result;
}

void ovSocket::SetMulticast(bool on)
{
    m_multicast = on;
    if (m_kind != SOCKET_KIND_UDP) return;
    static const std::vector<uint32_t> kNone;
    UpdateMulticastGroups(on ? Socket_LinkLocalInterfaces() : kNone);
}

// Leaves what is joined but not wanted, then joins what is wanted but not joined. With {2, 5, 7}
// joined and {5, 9} wanted, 2 and 7 are left, 5 is untouched and 9 is joined.
void ovSocket::UpdateMulticastGroups(const std::vector<uint32_t>& wanted)
{
    if (m_handle == kOsSocketNone) return;
    for (size_t i = 0; i < m_joinedGroups.size();) {
        const uint32_t index = m_joinedGroups[i];
        if (std::find(wanted.begin(), wanted.end(), index) != wanted.end()) {
            ++i;
            continue;
        }
        if (const uint32_t code = OsSocket_AllNodesGroup(m_handle, index, false); code != 0)
            g_DebugConsole->Output("[Socket %d] Failed to leave multicast group FF02::1%%%u (error code %u)\n", m_id,
                                   index, code);
        // Erasing moves the next entry to position i, so i stays put here. The entry goes even if
        // leaving failed.
        m_joinedGroups.erase(m_joinedGroups.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const uint32_t index : wanted) {
        if (std::find(m_joinedGroups.begin(), m_joinedGroups.end(), index) != m_joinedGroups.end()) continue;
        if (const uint32_t code = OsSocket_AllNodesGroup(m_handle, index, true); code != 0) {
            g_DebugConsole->Output("[Socket %d] Failed to join multicast group FF02::1%%%u (error code %u)\n", m_id,
                                   index, code);
            // A failed join is not recorded, so the next update tries it again.
            continue;
        }
        m_joinedGroups.insert(std::lower_bound(m_joinedGroups.begin(), m_joinedGroups.end(), index), index);
    }
}
