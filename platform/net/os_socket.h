// Sockets over POSIX: one dual-stack IPv6 socket per connection (IPv4 peers
// appear as IPv4-mapped addresses), non-blocking use under poll, sends that
// never raise SIGPIPE, and the operating system's errors given as the
// runtime's socket error codes (10004 = interrupted, 10035 = would block,
// 10061 = refused, ...), so that their texts read the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// A handle that names no socket.
constexpr int kOsSocketNone = -1;

// Socket error codes the runtime reports.
enum OsSocketCode : uint32_t {
    OS_SOCKET_EINTR = 10004,
    OS_SOCKET_EBADF = 10009,
    OS_SOCKET_EACCES = 10013,
    OS_SOCKET_EFAULT = 10014,
    OS_SOCKET_EINVAL = 10022,
    OS_SOCKET_EMFILE = 10024,
    OS_SOCKET_EWOULDBLOCK = 10035,
    OS_SOCKET_EINPROGRESS = 10036,
    OS_SOCKET_EALREADY = 10037,
    OS_SOCKET_ENOTSOCK = 10038,
    OS_SOCKET_EDESTADDRREQ = 10039,
    OS_SOCKET_EMSGSIZE = 10040,
    OS_SOCKET_EPROTOTYPE = 10041,
    OS_SOCKET_ENOPROTOOPT = 10042,
    OS_SOCKET_EPROTONOSUPPORT = 10043,
    OS_SOCKET_EOPNOTSUPP = 10045,
    OS_SOCKET_EAFNOSUPPORT = 10047,
    OS_SOCKET_EADDRINUSE = 10048,
    OS_SOCKET_EADDRNOTAVAIL = 10049,
    OS_SOCKET_ENETDOWN = 10050,
    OS_SOCKET_ENETUNREACH = 10051,
    OS_SOCKET_ECONNABORTED = 10053,
    OS_SOCKET_ECONNRESET = 10054,
    OS_SOCKET_ENOBUFS = 10055,
    OS_SOCKET_EISCONN = 10056,
    OS_SOCKET_ENOTCONN = 10057,
    OS_SOCKET_ETIMEDOUT = 10060,
    OS_SOCKET_ECONNREFUSED = 10061,
    OS_SOCKET_EHOSTUNREACH = 10065,
    OS_SOCKET_SERVICE_NOT_FOUND = 10108,
};

// errno as a socket error code; numbers without a code pass unchanged.
uint32_t OsSocket_CodeFromErrno(int error);
// The code of the calling thread's last failure (errno).
uint32_t OsSocket_LastError();
// The runtime's text for a code, ending in a line break; null for codes without one.
const char* OsSocket_ErrorText(uint32_t code);

// A new IPv6 socket (stream or datagram), or kOsSocketNone with errno set.
int OsSocket_Open(bool stream);
void OsSocket_Close(int handle);

// Options: 0, or the code of the failure.
uint32_t OsSocket_SetNoDelay(int handle, bool on);
uint32_t OsSocket_SetLinger(int handle, bool on, int seconds);
uint32_t OsSocket_SetV6Only(int handle, bool on);
uint32_t OsSocket_SetNonBlocking(int handle, bool on);
uint32_t OsSocket_SetReceiveTimeout(int handle, uint32_t milliseconds);
uint32_t OsSocket_SetSendTimeout(int handle, uint32_t milliseconds);
uint32_t OsSocket_SetReuseAddress(int handle);
uint32_t OsSocket_SetBroadcast(int handle);
// The pending error of a socket (a finished non-blocking connect): true and
// the code (0 for none) when it could be read.
bool OsSocket_PendingError(int handle, uint32_t* code);

// 0, or -1 with errno set.
int OsSocket_Bind(int handle, const sockaddr* address, socklen_t length);
int OsSocket_Listen(int handle, int backlog);
int OsSocket_Connect(int handle, const sockaddr* address, socklen_t length);
// The new connection (kOsSocketNone on failure); its peer's address.
int OsSocket_Accept(int handle, sockaddr_storage* peer, socklen_t* length);
// The local port the socket is bound to (host order), 0 when unknown.
uint16_t OsSocket_LocalPort(int handle);
// The connected peer's address; false when there is none.
bool OsSocket_PeerAddress(int handle, sockaddr_storage* peer, socklen_t* length);

// Bytes moved, or -1 with errno set. Sends never raise SIGPIPE.
int64_t OsSocket_Recv(int handle, void* buffer, size_t length, int flags);
int64_t OsSocket_RecvFrom(int handle, void* buffer, size_t length, int flags, sockaddr_storage* from,
                          socklen_t* fromLength);
// Datagrams waiting on a datagram socket, several in one call and without
// waiting: datagram i goes to datagrams[i].data (its capacity bytes at most)
// with its length and sender. The count received, 0 when none waits, -1
// with errno set on failure. At most kOsDatagramBatch at a time.
// On a socket that takes coalesced datagrams, one slot may hold several
// datagrams of one sender back to back: each `segment` bytes long, the
// last one shorter or as long (segment 0: the slot holds one datagram).
constexpr int kOsDatagramBatch = 16;
struct OsDatagram {
    uint8_t* data;
    size_t capacity;
    size_t length;
    size_t segment;
    sockaddr_storage from;
};
int OsSocket_RecvDatagrams(int handle, OsDatagram* datagrams, int count, int flags);
// Lets the system hand a datagram socket's datagrams of one sender to
// OsSocket_RecvDatagrams together (receive offload); false where it cannot.
// Only for sockets read through OsSocket_RecvDatagrams alone.
bool OsSocket_SetCoalescedReceive(int handle);
int64_t OsSocket_Send(int handle, const void* data, size_t length, int flags);
int64_t OsSocket_SendTo(int handle, const void* data, size_t length, int flags, const sockaddr* to,
                        socklen_t toLength);
// Bytes ready to read now (for a datagram socket, what is queued); 0 on error.
int32_t OsSocket_BytesAvailable(int handle);

// Waits up to `milliseconds` (0: not at all) for the socket to become
// readable or writable. Answers poll's event bits, 0 for none, -1 on error.
int OsSocket_Wait(int handle, bool forWriting, int milliseconds);

// Name resolution: every address of the configured families. IPv4 results
// (and IPv4-mapped IPv6 ones) come back as IPv4-mapped IPv6 addresses; the
// last of each sort wins and IPv4 is preferred over native IPv6. False when
// there is no result; `code` is the resolver's answer (0 on success).
bool OsSocket_Resolve(const char* host, sockaddr_in6* address, int* code);
// The same for "localhost" and dotted IPv4 texts, which need no resolver and
// always give the same address; false for any other text.
bool OsSocket_ResolveWithoutResolver(const char* host, sockaddr_in6* address);
// The choice among a resolver's results, as above.
bool OsSocket_ChooseAddress(const addrinfo* results, sockaddr_in6* address);
// The numeric text of an address: dotted for IPv4 and IPv4-mapped IPv6,
// standard IPv6 otherwise, with "%" and the scope id for a link-local one.
// False, and "", for other families.
bool OsSocket_AddressToText(const sockaddr* address, char* text, size_t capacity);
// The port (host order) of an IPv4 or IPv6 address, else 0.
uint16_t OsSocket_AddressPort(const sockaddr* address);

// Interface indices with an IPv6 link-local unicast address, ascending.
void OsSocket_LinkLocalInterfaces(std::vector<uint32_t>* indices);
// Joins or leaves the IPv6 all-nodes group ff02::1 on an interface: 0 or the code.
uint32_t OsSocket_AllNodesGroup(int handle, uint32_t interfaceIndex, bool join);

// Interface changes: a routing socket the kernel writes to when addresses or
// links change. Open answers its handle (kOsSocketNone when it cannot be had);
// Drain empties it and answers whether anything had arrived.
int OsSocket_OpenInterfaceWatch();
bool OsSocket_DrainInterfaceWatch(int handle);
