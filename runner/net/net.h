// Network sockets: the table's shut-down (runner/net/socket_table.h has the rest).
#pragma once

void FreeAllSockets();
