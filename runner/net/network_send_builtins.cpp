// network_* built-ins that send, and network_set_config.
#include "runner/buffers/buffer.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/mutex.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/value.h"
#include "runner/net/network_builtins.h"
#include "runner/net/network_builtins_internal.h"
#include "runner/net/network_events.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/script/argument_getters.h"

using namespace network_builtins;

namespace {

bool IsWebSocket(const ovSocket* socket) { return Socket_IsWebSocketKind(socket->m_kind); }

// Both UDP send built-ins run through here and differ only in framed and the name checked. The
// lock is left to Network_SendUDP, so the arguments are read without it.
void SendUdp(RValue& result, RValue* args, const char* name, bool framed)
{
    NetCheckWallpaper(name);
    SetResult(result, -1);
    const int32_t id = SendInt32Arg(args, 0);
    const char* host = Arg_GetString(args, 1);
    const auto port = static_cast<uint32_t>(SendInt32Arg(args, 2));
    const int32_t buffer = SendBufferIdArg(args, 3);
    SetResult(result, Network_SendUDP(id, host, port, buffer, SendInt32Arg(args, 4), framed));
}

}  // namespace

void F_NetworkSendPacket(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_send_packet");
    // Set before anything can return early, so a missing socket or buffer reports -1.
    SetResult(result, -1);
    MutexLock lock(Socket_Mutex());
    // With false, a server's id finds no socket: a packet goes to one connection, not to the
    // listener.
    ovSocket* socket = SocketOf(SendInt32Arg(args, 0), false);
    IBuffer* buffer = SendBufferArg(args, 1);
    if (socket == nullptr || buffer == nullptr) return;
    const int32_t size = ClampToBuffer(buffer, SendInt32Arg(args, 2));
    // Only a warning: the send below still goes ahead.
    if (socket->m_raw && Socket_IsStreamKind(socket->m_kind))
        g_DebugConsole->Output(
            "WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    if (IsWebSocket(socket)) {
        SetResult(result, static_cast<double>(socket->SendWebSocket(buffer->Data(), size, true, false)));
        return;
    }
    SetResult(result, static_cast<double>(socket->SendPacket(buffer->Data(), size)));
}

void F_NetworkSendRaw(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    NetCheckWallpaper("network_send_raw");
    SetResult(result, -1);
    // A call with three arguments means options 0. Bit 1 asks for binary and bit 2 for text, so 0,
    // 1 and 2 pass, 3 is refused for asking for both, and 4 is refused for a bit outside the mask.
    // These checks run before the lock and before any socket is looked up.
    const int32_t options = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if ((options & 3) == 3) {
        Error_Show("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    if ((options & ~3) != 0) {
        Error_Show("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    MutexLock lock(Socket_Mutex());
    ovSocket* socket = SocketOf(Arg_GetInt32(args, 0), false);
    IBuffer* buffer = BufferArg(args, 1);
    if (socket == nullptr || buffer == nullptr) return;
    const int32_t size = ClampToBuffer(buffer, Arg_GetInt32(args, 2));
    if (!socket->m_raw && Socket_IsStreamKind(socket->m_kind))
        g_DebugConsole->Output(
            "WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    if (IsWebSocket(socket)) {
        // Text is chosen by bit 2 alone, so options 0 and 1 give the same message.
        SetResult(result, static_cast<double>(socket->SendWebSocket(buffer->Data(), size, false, (options & 2) != 0)));
        return;
    }
    // At most one of these two messages can show, since both bits together were refused above.
    // Neither is followed by a return, unlike the earlier option checks.
    if ((options & 1) != 0)
        Error_Show("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    if ((options & 2) != 0)
        Error_Show("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    SetResult(result, static_cast<double>(socket->Send(buffer->Data(), size)));
}

void F_NetworkSendBroadcast(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NetCheckWallpaper("network_send_broadcast");
    SetResult(result, -1);
    MutexLock lock(Socket_Mutex());
    const int32_t id = Arg_GetInt32(args, 0);
    const auto port = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    IBuffer* buffer = BufferArg(args, 2);
    // The buffer is checked before the socket, so a call with both wrong reports the buffer.
    if (buffer == nullptr) {
        Error_Show("Illegal Buffer ID");
        return;
    }
    // A server id is accepted here: a UDP server broadcasts through its listener.
    ovSocket* socket = SocketOf(id, true);
    if (socket == nullptr) {
        g_DebugConsole->Output("network_send_broadcast - invalid socket ID specified (%d)\n", id);
        return;
    }
    if (Socket_IsStreamKind(socket->m_kind)) {
        g_DebugConsole->Output("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return;
    }
    const int32_t size = ClampToBuffer(buffer, Arg_GetInt32(args, 3));
    const int32_t sent = socket->SendBroadcast(port, buffer->Data(), size);
    // A negative result is passed on, while success reports the clamped payload size and not the
    // number the socket returned. Asking for 40 bytes of a 16-byte buffer gives 16.
    SetResult(result, sent < 0 ? sent : size);
}

void F_NetworkSendUdp(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SendUdp(result, args, "network_send_udp", true);
}

void F_NetworkSendUdpRaw(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SendUdp(result, args, "network_send_udp_raw", false);
}

void F_NetworkSetConfig(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The option and its value are read whether the call passed them or not.
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    NetCheckWallpaper("network_set_config");
    // 0 stays the answer for most options, even when no socket is found. Option 4 replaces it with
    // the socket's own result and an unknown option with -1.
    SetResult(result, 0);
    MutexLock lock(Socket_Mutex());
    const int32_t option = Arg_GetInt32(args, 0);
    // For the options that act on a socket, argument 1 is its id; options 0 and 1 read the same
    // argument as a plain value. A server row shows serverError when one is given and yields null,
    // so the case does nothing. With a null serverError, serverStandsIn decides whether the
    // listener is used.
    auto target = [&](bool serverStandsIn, const char* serverError) -> ovSocket* {
        const int32_t id = Arg_GetInt32(args, 1);
        const SocketSlot* slot = UsedSlot(id);
        if (slot != nullptr && slot->server != nullptr && serverError != nullptr) {
            Error_Show("%s", serverError);
            return nullptr;
        }
        return SocketOf(id, serverStandsIn);
    };
    switch (option) {
    case 0: g_NetworkConnectTimeoutMs = Arg_GetInt32(args, 1); break;
    // Above 0.5 counts as true: 1 turns it on, while 0 and 0.5 turn it off.
    case 1: g_NetworkAsyncConnect = Arg_GetReal(args, 1) > 0.5; break;
    case 2:
        if (ovSocket* socket = target(false, "unable to enable reliable UDP on a server it must be a socket"))
            socket->m_reliable = true;
        break;
    case 3:
        if (ovSocket* socket = target(false, "unable to disable reliable UDP on a server it must be a socket"))
            socket->m_reliable = false;
        break;
    case 4:
        if (ovSocket* socket = target(true, nullptr)) SetResult(result, socket->SetAvoidTimeWait());
        break;
    case 5:
        if (ovSocket* socket = target(false, "unable to set WS Protocol on a server it must be a socket"))
        {
            // Only two arguments are guaranteed to be readable, so the third is touched only when
            // argc says it was passed. Without it the protocol is cleared to an empty string.
            const char* protocol = argc >= 3 ? Arg_GetString(args, 2) : nullptr;
            socket->m_protocol = protocol != nullptr ? protocol : "";
        }
        break;
    case 6:
        if (ovSocket* socket = target(true, nullptr)) socket->SetMulticast(true);
        break;
    case 7:
        if (ovSocket* socket = target(true, nullptr)) socket->SetMulticast(false);
        break;
    default:
        SetResult(result, -1);
        Error_Show("network_set_config : unknown parameter");
        break;
    }
}
