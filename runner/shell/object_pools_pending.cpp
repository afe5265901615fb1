// Stands in for access to the collector's object pools until the allocator
// offers it: the tick's spare time finds every pool empty.
#include "runner/shell/startup_services.h"

bool ObjectPool_DeleteHead(int32_t /*kind*/) { return false; }
