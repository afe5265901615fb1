/*
 * Wraps Linux sockets and turns errno values into the OS_SOCKET_ codes. The option setters return
 * 0 or such a code directly. Opening, binding, listening, connecting, accepting and moving data
 * instead signal failure by a special result and leave the reason in errno, so OsSocket_LastError
 * has to be asked before another system call replaces it. A non-blocking connect takes several
 * calls: OsSocket_Connect, then OsSocket_Wait for writing, then OsSocket_PendingError for the
 * outcome.
 */
#include "platform/net/os_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct CodeText {
    uint32_t code;
    const char* text;
};

// Covers fewer codes than OsSocket_CodeFromErrno can give: OS_SOCKET_ECONNRESET, for one, has no
// entry, so users of OsSocket_ErrorText must expect null.
constexpr CodeText kErrorTexts[] = {
    {OS_SOCKET_EINTR, "Error (WSAEINTR): interrupted system call\n"},
    {OS_SOCKET_EBADF, "Error (WSAEBADF): bad file number\n"},
    {OS_SOCKET_EACCES, "Error (WSAEACCES): permission denied\n"},
    {OS_SOCKET_EFAULT, "Error (WSAEFAULT): bad address\n"},
    {OS_SOCKET_EINVAL, "Error (WSAEINVAL): invalid argument\n"},
    {OS_SOCKET_EMFILE, "Error (WSAEMFILE): too many open files\n"},
    {OS_SOCKET_EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {OS_SOCKET_EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {OS_SOCKET_EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
    {OS_SOCKET_ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {OS_SOCKET_EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {OS_SOCKET_EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {OS_SOCKET_EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {OS_SOCKET_EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {OS_SOCKET_ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {OS_SOCKET_ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {OS_SOCKET_SERVICE_NOT_FOUND, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

// Takes the status of a call made just before, as errno is read here and must not have been
// replaced in between.
uint32_t Result(int status) { return status == 0 ? 0 : OsSocket_LastError(); }

uint32_t SetInt(int handle, int level, int name, int value)
{
    return Result(setsockopt(handle, level, name, &value, sizeof value));
}

// Splits into seconds and microseconds, since the system refuses a microsecond part of a million
// or more: 1500 ms becomes 1 s and 500000 us. Zero sets no limit, so the socket then waits for as
// long as it takes.
uint32_t SetTimeout(int handle, int name, uint32_t milliseconds)
{
    timeval time{};
    time.tv_sec = static_cast<time_t>(milliseconds / 1000);
    time.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return Result(setsockopt(handle, SOL_SOCKET, name, &time, sizeof time));
}

}  // namespace

uint32_t OsSocket_CodeFromErrno(int error)
{
    switch (error) {
    case EINTR: return OS_SOCKET_EINTR;
    case EBADF: return OS_SOCKET_EBADF;
    case EACCES: return OS_SOCKET_EACCES;
    case EFAULT: return OS_SOCKET_EFAULT;
    case EINVAL: return OS_SOCKET_EINVAL;
    case EMFILE: return OS_SOCKET_EMFILE;
    // EWOULDBLOCK is the same number as EAGAIN on Linux; a case of its own would not compile.
    case EAGAIN: return OS_SOCKET_EWOULDBLOCK;
    case EINPROGRESS: return OS_SOCKET_EINPROGRESS;
    case EALREADY: return OS_SOCKET_EALREADY;
    case ENOTSOCK: return OS_SOCKET_ENOTSOCK;
    case EDESTADDRREQ: return OS_SOCKET_EDESTADDRREQ;
    case EMSGSIZE: return OS_SOCKET_EMSGSIZE;
    case EPROTOTYPE: return OS_SOCKET_EPROTOTYPE;
    case ENOPROTOOPT: return OS_SOCKET_ENOPROTOOPT;
    case EPROTONOSUPPORT: return OS_SOCKET_EPROTONOSUPPORT;
    case EOPNOTSUPP: return OS_SOCKET_EOPNOTSUPP;
    case EAFNOSUPPORT: return OS_SOCKET_EAFNOSUPPORT;
    case EADDRINUSE: return OS_SOCKET_EADDRINUSE;
    case EADDRNOTAVAIL: return OS_SOCKET_EADDRNOTAVAIL;
    case ENETDOWN: return OS_SOCKET_ENETDOWN;
    case ENETUNREACH: return OS_SOCKET_ENETUNREACH;
    case ECONNABORTED: return OS_SOCKET_ECONNABORTED;
    case ECONNRESET: return OS_SOCKET_ECONNRESET;
    // Writing to a stream that can no longer be written gives EPIPE, which callers see as a reset
    // connection.
    case EPIPE: return OS_SOCKET_ECONNRESET;
    case ENOBUFS: return OS_SOCKET_ENOBUFS;
    case EISCONN: return OS_SOCKET_EISCONN;
    case ENOTCONN: return OS_SOCKET_ENOTCONN;
    case ETIMEDOUT: return OS_SOCKET_ETIMEDOUT;
    case ECONNREFUSED: return OS_SOCKET_ECONNREFUSED;
    case EHOSTUNREACH: return OS_SOCKET_EHOSTUNREACH;
    // An errno without a counterpart passes through unchanged, so a result may also be a plain
    // Linux number: ENOMEM comes out as 12.
    default: return static_cast<uint32_t>(error);
    }
}

uint32_t OsSocket_LastError() { return OsSocket_CodeFromErrno(errno); }

const char* OsSocket_ErrorText(uint32_t code)
{
    for (const CodeText& entry : kErrorTexts)
        if (entry.code == code) return entry.text;
    return nullptr;
}

int OsSocket_Open(bool stream)
{
    // The sockets are IPv6 throughout; IPv4 peers are reached through IPv4-mapped addresses, which
    // needs OsSocket_SetV6Only turned off. A program started later does not inherit the handle.
    const int handle = socket(AF_INET6, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    return handle < 0 ? kOsSocketNone : handle;
}

void OsSocket_Close(int handle)
{
    if (handle != kOsSocketNone) close(handle);
}

uint32_t OsSocket_SetNoDelay(int handle, bool on) { return SetInt(handle, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

uint32_t OsSocket_SetLinger(int handle, bool on, int seconds)
{
    // On with 0 seconds makes closing a TCP connection drop unsent data and reset it, while off
    // lets the system finish sending in the background.
    linger value{on ? 1 : 0, seconds};
    return Result(setsockopt(handle, SOL_SOCKET, SO_LINGER, &value, sizeof value));
}

// Has to come before OsSocket_Bind, because Linux refuses to change this on a bound socket.
uint32_t OsSocket_SetV6Only(int handle, bool on) { return SetInt(handle, IPPROTO_IPV6, IPV6_V6ONLY, on ? 1 : 0); }

uint32_t OsSocket_SetNonBlocking(int handle, bool on)
{
    // The flags are read first so that only O_NONBLOCK changes and the others keep their state.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) return OsSocket_LastError();
    return Result(fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)));
}

uint32_t OsSocket_SetReceiveTimeout(int handle, uint32_t milliseconds)
{
    return SetTimeout(handle, SO_RCVTIMEO, milliseconds);
}

uint32_t OsSocket_SetSendTimeout(int handle, uint32_t milliseconds)
{
    return SetTimeout(handle, SO_SNDTIMEO, milliseconds);
}

// Matters only before OsSocket_Bind: it lets a listener take its port again while old connections
// on it are still timing out.
uint32_t OsSocket_SetReuseAddress(int handle) { return SetInt(handle, SOL_SOCKET, SO_REUSEADDR, 1); }

uint32_t OsSocket_SetBroadcast(int handle) { return SetInt(handle, SOL_SOCKET, SO_BROADCAST, 1); }

// Asking also clears the error, so a second call gives 0 and the code must be kept from the first.
// False means that the question itself failed, and `code` is then untouched.
bool OsSocket_PendingError(int handle, uint32_t* code)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    *code = error == 0 ? 0 : OsSocket_CodeFromErrno(error);
    return true;
}

int OsSocket_Bind(int handle, const sockaddr* address, socklen_t length)
{
    return bind(handle, address, length) == 0 ? 0 : -1;
}

int OsSocket_Listen(int handle, int backlog) { return listen(handle, backlog) == 0 ? 0 : -1; }

// On a non-blocking stream socket -1 is also the normal start of a connection, with
// OS_SOCKET_EINPROGRESS as the last error.
int OsSocket_Connect(int handle, const sockaddr* address, socklen_t length)
{
    return connect(handle, address, length) == 0 ? 0 : -1;
}

int OsSocket_Accept(int handle, sockaddr_storage* peer, socklen_t* length)
{
    *length = sizeof *peer;
    // Linux does not pass the listener's non-blocking mode on to the new connection, so it must be
    // set again where wanted.
    const int connection = accept4(handle, reinterpret_cast<sockaddr*>(peer), length, SOCK_CLOEXEC);
    return connection < 0 ? kOsSocketNone : connection;
}

// Asks the system and not the caller's bind address, so it also finds the port the system picked
// when the bind asked for port 0. A failure gives 0.
uint16_t OsSocket_LocalPort(int handle)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return OsSocket_AddressPort(reinterpret_cast<const sockaddr*>(&address));
}

bool OsSocket_PeerAddress(int handle, sockaddr_storage* peer, socklen_t* length)
{
    *length = sizeof *peer;
    return getpeername(handle, reinterpret_cast<sockaddr*>(peer), length) == 0;
}

// On a stream, 0 for a nonzero length means that the peer has finished sending; on a datagram
// socket it is an empty datagram.
int64_t OsSocket_Recv(int handle, void* buffer, size_t length, int flags)
{
    return recv(handle, buffer, length, flags);
}

int64_t OsSocket_RecvFrom(int handle, void* buffer, size_t length, int flags, sockaddr_storage* from,
                          socklen_t* fromLength)
{
    *fromLength = sizeof *from;
    return recvfrom(handle, buffer, length, flags, reinterpret_cast<sockaddr*>(from), fromLength);
}

// Lets the kernel join datagrams of one sender into a single buffer. Read with
// OsSocket_RecvDatagrams afterwards, as it gives the size needed to split them again. False when
// the kernel does not offer this.
bool OsSocket_SetCoalescedReceive(int handle)
{
    const int on = 1;
    return setsockopt(handle, SOL_UDP, UDP_GRO, &on, sizeof on) == 0;
}

// Takes up to a batch of waiting datagrams in one system call and never blocks. The result is how
// many entries were filled, 0 when nothing waits and -1 on an error; entries past that count are
// not updated.
int OsSocket_RecvDatagrams(int handle, OsDatagram* datagrams, int count, int flags)
{
    // The arrays below have room for one batch, so a larger request is cut and the caller calls
    // again for the rest.
    if (count > kOsDatagramBatch) count = kOsDatagramBatch;
    mmsghdr messages[kOsDatagramBatch]{};
    iovec vectors[kOsDatagramBatch];
    // The header member is there for alignment, since the kernel's control messages are read in
    // place as cmsghdr.
    union Control {
        cmsghdr header;
        char bytes[CMSG_SPACE(sizeof(int))];
    } controls[kOsDatagramBatch];
    for (int i = 0; i < count; ++i) {
        vectors[i] = iovec{datagrams[i].data, datagrams[i].capacity};
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &datagrams[i].from;
        messages[i].msg_hdr.msg_namelen = sizeof datagrams[i].from;
        messages[i].msg_hdr.msg_control = controls[i].bytes;
        messages[i].msg_hdr.msg_controllen = sizeof controls[i].bytes;
    }
    const int received = recvmmsg(handle, messages, static_cast<unsigned>(count), flags | MSG_DONTWAIT, nullptr);
    if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (int i = 0; i < received; ++i) {
        datagrams[i].length = messages[i].msg_len;
        datagrams[i].segment = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&messages[i].msg_hdr); header != nullptr;
             header = CMSG_NXTHDR(&messages[i].msg_hdr, header)) {
            if (header->cmsg_level != SOL_UDP || header->cmsg_type != UDP_GRO) continue;
            int segment = 0;
            // Copied out because control data need not be aligned for an int.
            std::memcpy(&segment, CMSG_DATA(header), sizeof segment);
            // A segment is set only when the buffer holds more than one datagram. Datagrams of
            // 1200, 1200 and 500 bytes arrive as length 2900 with segment 1200, and the last piece
            // is the 500 left over. A lone datagram keeps segment 0.
            if (segment > 0 && static_cast<size_t>(segment) < datagrams[i].length)
                datagrams[i].segment = static_cast<size_t>(segment);
        }
    }
    return received;
}

int64_t OsSocket_Send(int handle, const void* data, size_t length, int flags)
{
    // Without MSG_NOSIGNAL a write to a closed stream would raise SIGPIPE, which ends the process
    // by default; now it fails with EPIPE. A stream may take fewer bytes than given, so the result
    // has to be checked.
    return send(handle, data, length, flags | MSG_NOSIGNAL);
}

int64_t OsSocket_SendTo(int handle, const void* data, size_t length, int flags, const sockaddr* to,
                        socklen_t toLength)
{
    return sendto(handle, data, length, flags | MSG_NOSIGNAL, to, toLength);
}

// For a stream this is all the data queued, for a datagram socket the size of the next datagram. A
// failure also gives 0, so 0 says nothing about whether the peer is still there.
int32_t OsSocket_BytesAvailable(int handle)
{
    int count = 0;
    if (ioctl(handle, FIONREAD, &count) != 0 || count < 0) return 0;
    return count;
}

// A time of 0 only looks, and a negative one waits without limit. A signal ends the wait with 0,
// just as a timeout does, so 0 can come early.
int OsSocket_Wait(int handle, bool forWriting, int milliseconds)
{
    pollfd entry{handle, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    const int ready = poll(&entry, 1, milliseconds);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    // These are poll's own bits, and POLLERR or POLLHUP can be set without being asked for, so
    // nonzero alone does not mean that the read or write will succeed.
    return ready == 0 ? 0 : entry.revents;
}
