// Replaced by a later wave's sockets: until then there are none to free.
#include "runner/net/net.h"

void FreeAllSockets() {}
