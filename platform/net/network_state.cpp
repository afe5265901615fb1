/*
 * Judges by the local interface list alone and sends nothing, so true does not promise that the
 * internet can be reached.
 */
#include "platform/net/network_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

bool Network_IsConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        // An interface may have no address, and the family below is read through this pointer.
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return connected;
}
