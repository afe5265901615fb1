/*
 * Joins the HTTP threads before freeing the sockets, then restores two settings.
 */
#include "runner/net/net_reset.h"

#include "runner/net/http.h"
#include "runner/net/socket_table.h"

void Net_Reset()
{
    HTTP_StopAll();
    FreeAllSockets();
    g_NetworkConnectTimeoutMs = 50000;
    g_NetworkAsyncConnect = false;
}
