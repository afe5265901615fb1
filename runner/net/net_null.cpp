// Replaced by the later work on sockets: until then there are none to free.
#include "runner/net/net.h"

void FreeAllSockets() {}
