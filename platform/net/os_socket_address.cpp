// Resolution, address texts, link-local interfaces and interface changes.
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>

#include "platform/net/os_socket.h"

namespace {

// The mask keeps the top ten bits, the length of the fe80::/10 prefix: first bytes FE BF give
// 0xFE80 and match, FE C0 gives 0xFEC0 and does not.
bool IsLinkLocal(const in6_addr& address) { return ((address.s6_addr[0] << 8 | address.s6_addr[1]) & 0xFFC0) == 0xFE80; }

void MapIPv4(const sockaddr_in& from, sockaddr_in6* to)
{
    std::memset(to, 0, sizeof *to);
    to->sin6_family = AF_INET6;
    to->sin6_port = from.sin_port;
    to->sin6_addr.s6_addr[10] = 0xFF;
    to->sin6_addr.s6_addr[11] = 0xFF;
    std::memcpy(&to->sin6_addr.s6_addr[12], &from.sin_addr, 4);
}

}  // namespace

// Walks the whole list and lets later entries overwrite earlier ones, keeping one candidate of
// each sort. The choice between the two falls only at the end, so the resolver's order between
// families has no effect. `address` is left untouched on false.
bool OsSocket_ChooseAddress(const addrinfo* results, sockaddr_in6* address)
{
    sockaddr_in6 v4{};
    sockaddr_in6 v6{};
    bool haveV4 = false;
    bool haveV6 = false;
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            MapIPv4(*reinterpret_cast<const sockaddr_in*>(entry->ai_addr), &v4);
            haveV4 = true;
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto* six = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
            if (IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) {
                v4 = *six;
                haveV4 = true;
            } else {
                v6 = *six;
                haveV6 = true;
            }
        }
    }
    if (!haveV4 && !haveV6) return false;
    *address = haveV4 ? v4 : v6;
    return true;
}

bool OsSocket_ResolveWithoutResolver(const char* host, sockaddr_in6* address)
{
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    sockaddr_in four{};
    // inet_pton answers 1 only for four full decimal parts, so host names, IPv6 texts and short
    // forms such as "127.1" come back as false. The port of the result is 0.
    if (inet_pton(AF_INET, host, &four.sin_addr) != 1) return false;
    four.sin_family = AF_INET;
    MapIPv4(four, address);
    return true;
}

bool OsSocket_Resolve(const char* host, sockaddr_in6* address, int* code)
{
    if (host == nullptr) {
        *code = EAI_NONAME;
        return false;
    }
    // A dotted IPv4 address needs no resolver (which opens sockets of its
    // own to see which families are configured): datagram sends name their
    // target on every call.
    if (OsSocket_ResolveWithoutResolver(host, address)) {
        *code = 0;
        return true;
    }
    addrinfo hints{};
    hints.ai_flags = AI_ALL | AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    addrinfo* results = nullptr;
    *code = getaddrinfo(host, nullptr, &hints, &results);
    if (*code != 0) return false;
    // The choice is copied out before the list is freed. False here comes with `code` 0, so
    // callers must test the answer and not the code alone.
    const bool chosen = OsSocket_ChooseAddress(results, address);
    freeaddrinfo(results);
    return chosen;
}

bool OsSocket_AddressToText(const sockaddr* address, char* text, size_t capacity)
{
    if (capacity == 0) return false;
    text[0] = '\0';
    char numeric[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, numeric, sizeof numeric);
        std::snprintf(text, capacity, "%s", numeric);
        return true;
    }
    if (address->sa_family != AF_INET6) return false;
    const auto* six = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) {
        inet_ntop(AF_INET, &six->sin6_addr.s6_addr[12], numeric, sizeof numeric);
        std::snprintf(text, capacity, "%s", numeric);
    } else if (IsLinkLocal(six->sin6_addr)) {
        inet_ntop(AF_INET6, &six->sin6_addr, numeric, sizeof numeric);
        // Scope id 3 turns fe80::1 into "fe80::1%3"; a link-local address names a peer only
        // together with its interface. A text too long for `capacity` is cut short and still
        // answers true.
        std::snprintf(text, capacity, "%s%%%u", numeric, six->sin6_scope_id);
    } else {
        inet_ntop(AF_INET6, &six->sin6_addr, numeric, sizeof numeric);
        std::snprintf(text, capacity, "%s", numeric);
    }
    return true;
}

uint16_t OsSocket_AddressPort(const sockaddr* address)
{
    if (address->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    if (address->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    return 0;
}

void OsSocket_LinkLocalInterfaces(std::vector<uint32_t>* indices)
{
    indices->clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
        if (!IsLinkLocal(reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr)) continue;
        const uint32_t index = if_nametoindex(entry->ifa_name);
        if (index != 0) indices->push_back(index);
    }
    freeifaddrs(list);
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 3, 2, 3
    // becomes 2, 3, 3 and then 2, 3. Duplicates arise when an interface has several link-local
    // addresses.
    std::sort(indices->begin(), indices->end());
    indices->erase(std::unique(indices->begin(), indices->end()), indices->end());
}

uint32_t OsSocket_AllNodesGroup(int handle, uint32_t interfaceIndex, bool join)
{
    ipv6_mreq request{};
    inet_pton(AF_INET6, "ff02::1", &request.ipv6mr_multiaddr);
    request.ipv6mr_interface = interfaceIndex;
    const int status =
        setsockopt(handle, IPPROTO_IPV6, join ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP, &request, sizeof request);
    return status == 0 ? 0 : OsSocket_LastError();
}

int OsSocket_OpenInterfaceWatch()
{
    const int handle = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (handle < 0) return kOsSocketNone;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Link changes and IPv6 address changes are subscribed to; a change to IPv4 addresses alone
    // sends nothing here.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV6_IFADDR;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(handle);
        return kOsSocketNone;
    }
    return handle;
}

// The messages are not parsed: one byte received is enough to report a change. A message longer
// than the scratch buffer may be cut off, as its content is never looked at.
bool OsSocket_DrainInterfaceWatch(int handle)
{
    if (handle == kOsSocketNone) return false;
    bool changed = false;
    char scratch[4096];
    while (recv(handle, scratch, sizeof scratch, MSG_DONTWAIT) > 0) changed = true;
    return changed;
}
