// Network sockets.
#pragma once

void FreeAllSockets();
