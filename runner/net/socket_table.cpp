/*
 * Hands out small integer ids for sockets and servers, keeps the pointers behind them in a fixed
 * array and tears the objects down when an id is freed. The functions here that change rows hold
 * the re-entrant socket mutex, which lets the freeing functions call one another. A row is emptied
 * before its object is deleted, so a table walk during teardown does not meet a dying pointer. The
 * clock for timeouts and the set of link-local interfaces live here too.
 */
#include "runner/net/socket_table.h"

#include <atomic>
#include <cctype>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/core/mutex.h"
#include "runner/core/timing.h"
#include "runner/net/network.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"

int32_t g_NetworkConnectTimeoutMs = 50000;
bool g_NetworkAsyncConnect = false;
// While this is null, Network_NowUS reads Timing_GetTimeUS.
int64_t (*g_NetworkClock)() = nullptr;
int32_t g_SocketLastResult = 0;

namespace {

SocketSlot g_Table[kSocketTableSize];
// Socket_LinkLocalInterfaces returns a reference to this vector, so a later rebuild changes what
// its holder sees.
std::vector<uint32_t> g_LinkLocal;
// Set at first: the first network step builds the set.
std::atomic<bool> g_InterfacesChanged{true};
int g_InterfaceWatch = kOsSocketNone;
bool g_WatchOpened = false;

void DeleteSocket(ovSocket* socket)
{
    // A WebSocket server's connection past its upgrade tells the peer why it goes.
    const bool upgraded = socket->m_state != SOCKET_STATE_AWAIT_UPGRADE && socket->m_state != SOCKET_STATE_CLOSED;
    // The close frame has to go out before Close, because SendWebSocketClose does nothing without
    // a handle. Status 1000 is a normal closure.
    if (socket->m_kind == SOCKET_KIND_WS && socket->m_owner != nullptr && upgraded) socket->SendWebSocketClose(1000);
    socket->Close();
    socket->m_state = SOCKET_STATE_CLOSED;
    delete socket;
}

}  // namespace

Mutex& Socket_Mutex()
{
    static Mutex mutex("SocketMutex");
    return mutex;
}

SocketSlot* Socket_Slot(int32_t id)
{
    if (id < 0 || id >= kSocketTableSize) return nullptr;
    return &g_Table[id];
}

// Widened before the multiplication: in 32 bits the product would overflow from 2,147,484 ms up.
// The default 50,000 ms gives 50,000,000.
int64_t Network_ConnectLimitUS() { return static_cast<int64_t>(g_NetworkConnectTimeoutMs) * 1000; }

int64_t Network_NowUS() { return g_NetworkClock != nullptr ? g_NetworkClock() : Timing_GetTimeUS(); }

// The lowest free row wins, so a freed id comes back soon: with rows 0 to 2 used and 1 freed, the
// next call returns 1.
int32_t Socket_AllocSlot()
{
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        if (g_Table[id].used) continue;
        g_Table[id] = SocketSlot{true, false, nullptr, nullptr};
        return id;
    }
    return -1;
}

void FreeSocket(int32_t id)
{
    if (id < 0 || id >= kSocketTableSize) {
        g_DebugConsole->Output("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    MutexLock lock(Socket_Mutex());
    SocketSlot& slot = g_Table[id];
    if (!slot.used) return;
    Rely_ForgetSocket(id);
    ovSocket* socket = slot.socket;
    ovServer* server = slot.server;
    // The pointers are copied out and the row emptied first, so the loops below cannot find this
    // object again.
    slot = SocketSlot{};
    if (server != nullptr) {
        for (SocketSlot& other : g_Table) {
            // RemoveClient doubles as the membership test: a true result means this connection
            // belonged to the server and goes with it.
            if (!other.used || other.socket == nullptr || !server->RemoveClient(other.socket)) continue;
            ovSocket* client = other.socket;
            other = SocketSlot{};
            DeleteSocket(client);
        }
        delete server;
    } else if (socket != nullptr) {
        // No lookup finds the server that accepted this socket, so each one is told to drop the
        // pointer before the object is deleted.
        for (SocketSlot& other : g_Table)
            if (other.used && other.server != nullptr) other.server->RemoveClient(socket);
        DeleteSocket(socket);
    }
}

int32_t FreeSocketObject(ovSocket* socket)
{
    MutexLock lock(Socket_Mutex());
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        if (g_Table[id].used && g_Table[id].socket == socket) {
            FreeSocket(id);
            return id;
        }
    }
    return -1;
}

void FreeAllSockets()
{
    MutexLock lock(Socket_Mutex());
    // Freeing a server also empties its connections' rows; when the loop reaches those ids,
    // FreeSocket returns early.
    for (int32_t id = 0; id < kSocketTableSize; ++id) FreeSocket(id);
    Rely_Reset();
}

void Network_ClearTable()
{
    MutexLock lock(Socket_Mutex());
    for (SocketSlot& slot : g_Table) slot = SocketSlot{};
    Rely_Reset();
}

void Network_ProcessServers()
{
    MutexLock lock(Socket_Mutex());
    for (SocketSlot& slot : g_Table)
        if (slot.used && slot.server != nullptr) slot.server->Process();
}

const std::vector<uint32_t>& Socket_LinkLocalInterfaces() { return g_LinkLocal; }

bool Socket_RefreshInterfaces()
{
    if (!g_WatchOpened) {
        // Set before the attempt, so a watch that fails to open is reported once and not retried.
        g_WatchOpened = true;
        g_InterfaceWatch = OsSocket_OpenInterfaceWatch();
        if (g_InterfaceWatch == kOsSocketNone)
            g_DebugConsole->Output("Unable to register for network interface change events (%u)\n",
                                   OsSocket_LastError());
    }
    if (OsSocket_DrainInterfaceWatch(g_InterfaceWatch)) g_InterfacesChanged = true;
    // Reads and clears the flag in one step. It starts true, so the first call rebuilds the set
    // even without a change event.
    if (!g_InterfacesChanged.exchange(false)) return false;
    OsSocket_LinkLocalInterfaces(&g_LinkLocal);
    return true;
}

void Socket_PrintLastError()
{
    if (const char* text = OsSocket_ErrorText(OsSocket_LastError()); text != nullptr)
        g_DebugConsole->Output("%s", text);
}

void Socket_HexDump(const uint8_t* data, int32_t length)
{
    for (int32_t line = 0; line < length; line += 16) {
        // The last line may be short: 20 bytes print 16 at offset 00000000 and 4 at 00000010.
        const int32_t count = length - line < 16 ? length - line : 16;
        g_DebugConsole->Output("%08x :: ", line);
        for (int32_t i = 0; i < count; ++i) g_DebugConsole->Output(" %02x", data[line + i]);
        g_DebugConsole->Output("\t");
        for (int32_t i = 0; i < count; ++i) {
            const int c = data[line + i];
            g_DebugConsole->Output(" %c", std::isalnum(c) != 0 ? c : '.');
        }
        g_DebugConsole->Output("\n");
    }
}
