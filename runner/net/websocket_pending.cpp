// Stand-in until WebSocket sockets are built.
#include "runner/net/websocket_pending.h"

#include "runner/core/console.h"

int32_t WebSocket_NotBuilt(const char* what)
{
    g_DebugConsole->Output("%s: WebSocket sockets are not built yet\n", what);
    return -1;
}
