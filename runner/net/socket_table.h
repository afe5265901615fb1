// The socket table: every socket and server game code or the runner opens
// is a row of this fixed table, and its row index is the id game code holds
// and network events carry. Also the process-wide network settings and the
// clock the connect and handshake timeouts are measured with.
#pragma once

#include <cstdint>
#include <vector>

class Mutex;
class ovServer;
class ovSocket;

constexpr int32_t kSocketTableSize = 1024;

struct SocketSlot {
    bool used = false;
    bool serverClient = false;  // a connection a server accepted
    ovSocket* socket = nullptr;
    ovServer* server = nullptr;
};

// "SocketMutex": re-entrant; the table and every socket and server are
// touched only with it held.
Mutex& Socket_Mutex();
// A row by id; null outside 0..1023.
SocketSlot* Socket_Slot(int32_t id);

// The first free row, marked used with nothing in it; -1 when all are used.
int32_t Socket_AllocSlot();
// Frees a row: a server's row takes its accepted connections with it.
void FreeSocket(int32_t id);
// Frees the row holding the socket: its id, or -1 when no row holds it.
int32_t FreeSocketObject(ovSocket* socket);
void FreeAllSockets();
// Forgets every row without freeing what it holds (registration).
void Network_ClearTable();
// Services every server once (also while a blocking connect waits).
void Network_ProcessServers();

// Settings game code changes with network_set_config.
extern int32_t g_NetworkConnectTimeoutMs;  // 50,000
extern bool g_NetworkAsyncConnect;

// The clock of the timeouts, in microseconds; tests may point it elsewhere.
extern int64_t (*g_NetworkClock)();
int64_t Network_NowUS();
// The connect timeout in microseconds.
int64_t Network_ConnectLimitUS();

// Link-local interfaces (ascending indices), rebuilt after interface changes.
const std::vector<uint32_t>& Socket_LinkLocalInterfaces();
// True when an interface change was pending and the set was rebuilt.
bool Socket_RefreshInterfaces();
// The resolver's or the connect's last answer.
extern int32_t g_SocketLastResult;

// Writes the text of the thread's last socket error to the debug console.
void Socket_PrintLastError();
// Lines of 16 bytes: offset, hex and printable characters.
void Socket_HexDump(const uint8_t* data, int32_t length);
