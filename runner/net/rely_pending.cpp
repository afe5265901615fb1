// Stand-in until reliable datagrams are built.
#include "runner/net/rely_pending.h"

#include "runner/core/console.h"

int32_t Rely_NotBuilt(const char* what)
{
    g_DebugConsole->Output("%s: reliable UDP is not built yet\n", what);
    return -1;
}
