// network_* built-ins: creating sockets and servers, connecting, resolving,
// destroying, timeouts and settings.
#include "runner/net/network_builtins.h"

#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/mutex.h"
#include "runner/core/value/value.h"
#include "runner/net/network_builtins_internal.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/script/argument_getters.h"

namespace network_builtins {

void NetCheckWallpaper(const char* name)
{
    if (g_RunnerOptions.wallpaper) Error_Show("Error :: %s invalid in a Live Wallpaper\n", name);
}

// Null covers both an id outside the table and a slot that is not in use, so callers need only one
// check.
SocketSlot* UsedSlot(int32_t id)
{
    SocketSlot* slot = Socket_Slot(id);
    return slot != nullptr && slot->used ? slot : nullptr;
}

// A server's slot yields its listener if the caller accepts that, otherwise null. Connecting must
// not act on a listener, while setting timeouts may.
ovSocket* SocketOf(int32_t id, bool serverStandsIn)
{
    SocketSlot* slot = UsedSlot(id);
    if (slot == nullptr) return nullptr;
    if (slot->server != nullptr) return serverStandsIn ? slot->server->m_listener : nullptr;
    return slot->socket;
}

namespace {

bool BufferExists(int32_t index) { return Buffer_Get(index) != nullptr; }

}  // namespace

IBuffer* BufferArg(const RValue* args, int32_t index)
{
    // A buffer that exists is looked up once (every send names one); only a
    // reference to none goes through the check that reports it.
    if (IBuffer* buffer = Buffer_Get(static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_BUFFER, true))))
        return buffer;
    // The result can still be null if the reported error returns, so callers have to check it.
    return Buffer_Get(Arg_GetRefValidated(args, index, REFTYPE_BUFFER, BufferExists, false, true));
}

// The limit is the buffer's full size, not the part in use. For a buffer of 100 bytes, 150 becomes
// 100 and -5 becomes 0.
int32_t ClampToBuffer(const IBuffer* buffer, int32_t size)
{
    if (size > buffer->Size()) size = buffer->Size();
    return size < 0 ? 0 : size;
}

}  // namespace network_builtins

using namespace network_builtins;

namespace {

// Returns the slot's id or -1. The callers hold Socket_Mutex, since a slot is claimed and filled
// in separate steps. With bindNow the system socket is opened and bound to the port at once.
int32_t CreateSocket(uint32_t kind, bool bindNow, uint32_t port)
{
    if (kind == SOCKET_KIND_BLUETOOTH) {
        Error_Show("Error: Bluetooth not yet implemented");
        return -1;
    }
    // The kind arrives as unsigned, so a negative number from the script turns into a huge one and
    // is refused here as well.
    if (kind > SOCKET_KIND_WSS) return -1;
    const int32_t id = Socket_AllocSlot();
    if (id < 0) {
        Error_Show("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new ovSocket(kind);
    socket->m_id = id;
    socket->m_receive.resize(kSocketReceiveBufferSize);
    // From here on the slot refers to the socket, so a later failure has to go through FreeSocket
    // to give both back.
    Socket_Slot(id)->socket = socket;
    if (!bindNow) {
        // Datagram sockets can send without connecting, so they need their system socket now. The
        // other kinds are left without one at this point.
        if (Socket_IsDatagramKind(kind)) socket->CreateOSSocket();
        return id;
    }
    socket->CreateOSSocket();
    // This kind gets its system socket but is never bound here, so the port is not used.
    if (kind == SOCKET_KIND_STREAM_OTHER) return id;
    // The IPv6 wildcard address: the socket is bound on every local interface. The port has to be
    // in network byte order.
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(static_cast<uint16_t>(port));
    // Also catches a CreateOSSocket that produced no handle. The slot is released, so a failed
    // bind does not use up an id.
    if (socket->m_handle == kOsSocketNone ||
        socket->Bind(reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        FreeSocket(id);
        return -1;
    }
    // Port 0 lets the system choose, so the number actually given is read back from the handle.
    socket->m_port = port != 0 ? port : OsSocket_LocalPort(socket->m_handle);
    return id;
}

// The socket a connect built-in names; null (after the error for a negative id) for none.
ovSocket* ConnectTarget(const char* name, int32_t argc, const RValue* args)
{
    NetCheckWallpaper(name);
    if (argc != 3) Error_Show("Illegal argument count");
    const int32_t id = Arg_GetInt32(args, 0);
    if (id < 0) {
        Error_Show("Illegal socket index");
        return nullptr;
    }
    return SocketOf(id, false);
}

// Connects for all four built-ins. Without async the global setting stays in force, so a plain
// connect may still run asynchronously if g_NetworkAsyncConnect is already set.
int32_t ConnectWith(ovSocket* socket, const RValue* args, bool raw, bool async)
{
    const char* host = Arg_GetString(args, 1);
    const auto port = static_cast<uint32_t>(Arg_GetInt32(args, 2));
    socket->m_raw = raw;
    // The global is how the connect code learns about async, so it is raised for this one call and
    // then put back. The callers hold Socket_Mutex throughout, which keeps another locked connect
    // from seeing the temporary value.
    const bool saved = g_NetworkAsyncConnect;
    if (async) g_NetworkAsyncConnect = true;
    int32_t result = 0;
    // Only a plain raw connect on a socket that is not a WebSocket goes straight to Connect.
    // Everything else takes ConnectWrap, whose last argument is false for raw connections.
    if (raw && !async && !Socket_IsWebSocketKind(socket->m_kind))
        result = socket->Connect(host, port);
    else
        result = socket->ConnectWrap(host, port, !raw);
    g_NetworkAsyncConnect = saved;
    return result;
}

}  // namespace

void F_NetworkCreateSocket(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_create_socket");
    // Taken before the slot is claimed and held until the socket is complete, so other holders of
    // the mutex never see a half-built slot.
    MutexLock lock(Socket_Mutex());
    SetResult(result, CreateSocket(static_cast<uint32_t>(Arg_GetInt32(args, 0)), false, 0));
}

void F_NetworkCreateSocketExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_create_socket_ext");
    MutexLock lock(Socket_Mutex());
    SetResult(result, CreateSocket(static_cast<uint32_t>(Arg_GetInt32(args, 0)), true,
                              static_cast<uint32_t>(Arg_GetInt32(args, 1))));
}

void F_NetworkCreateServer(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_create_server");
    // Set before the arguments are read, so that a failure value is already there if reading them
    // raises an error.
    SetResult(result, -1);
    SetResult(result, Network_CreateServer(static_cast<uint32_t>(Arg_GetInt32(args, 0)),
                                      static_cast<uint32_t>(Arg_GetInt32(args, 1)), Arg_GetInt32(args, 2), false));
}

void F_NetworkCreateServerRaw(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_create_server_raw");
    SetResult(result, -1);
    SetResult(result, Network_CreateServer(static_cast<uint32_t>(Arg_GetInt32(args, 0)),
                                      static_cast<uint32_t>(Arg_GetInt32(args, 1)), Arg_GetInt32(args, 2), true));
}

void F_NetworkConnect(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The answer if there is no socket to connect is 0 here, while the other three connect
    // built-ins start from -1.
    SetResult(result, 0);
    MutexLock lock(Socket_Mutex());
    if (ovSocket* socket = ConnectTarget("network_connect", argc, args); socket != nullptr)
        SetResult(result, ConnectWith(socket, args, false, false));
}

void F_NetworkConnectRaw(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetResult(result, -1);
    MutexLock lock(Socket_Mutex());
    if (ovSocket* socket = ConnectTarget("network_connect_raw", argc, args); socket != nullptr)
        SetResult(result, ConnectWith(socket, args, true, false));
}

void F_NetworkConnectAsync(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetResult(result, -1);
    MutexLock lock(Socket_Mutex());
    // Answers the socket's id and not the value of the connect. A negative value leaves the -1 in
    // place.
    if (ovSocket* socket = ConnectTarget("network_connect_async", argc, args); socket != nullptr)
        if (ConnectWith(socket, args, false, true) >= 0) SetResult(result, socket->m_id);
}

void F_NetworkConnectRawAsync(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetResult(result, -1);
    MutexLock lock(Socket_Mutex());
    // Differs from the call above only in raw being true, which sets m_raw and passes false as
    // ConnectWrap's last argument.
    if (ovSocket* socket = ConnectTarget("network_connect_raw_async", argc, args); socket != nullptr)
        if (ConnectWith(socket, args, true, true) >= 0) SetResult(result, socket->m_id);
}

void F_NetworkResolve(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_resolve");
    sockaddr_in6 address{};
    int code = 0;
    char text[64] = "";
    const bool resolved = OsSocket_Resolve(Arg_GetString(args, 0), &address, &code);
    // Stored on success and failure alike, so the code always belongs to the latest lookup.
    g_SocketLastResult = code;
    // After a failed lookup the address holds nothing useful, so the text stays as it was
    // initialised.
    if (resolved) OsSocket_AddressToText(reinterpret_cast<const sockaddr*>(&address), text, sizeof text);
    RValue_InitString(&result, text);
}

void F_NetworkDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_destroy");
    FreeSocket(Arg_GetInt32(args, 0));
}

void F_NetworkSetTimeout(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_set_timeout");
    SetResult(result, 0);
    MutexLock lock(Socket_Mutex());
    // A server's id is accepted here and its listener gets the timeouts. For an unused id the
    // answer stays 0.
    if (ovSocket* socket = SocketOf(Arg_GetInt32(args, 0), true); socket != nullptr)
        SetResult(result, socket->SetTimeouts(Arg_GetUInt32(args, 1), Arg_GetUInt32(args, 2)));
}
