// WebSocket sockets and servers (kinds 6 and 7) are built later: until then
// every use says so on the debug console and fails.
#pragma once

#include <cstdint>

// Writes "<what>: WebSocket sockets are not built yet" and answers -1.
int32_t WebSocket_NotBuilt(const char* what);
