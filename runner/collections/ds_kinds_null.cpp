// Replaced by the later work on stacks, queues and priority queues: until then
// no structure of those kinds can be made, so their tables are always empty
// and there is nothing to free at shut-down.
#include "runner/collections/ds_registry.h"

void DsStack_FreeAll() {}
void DsQueue_FreeAll() {}
void DsPriority_FreeAll() {}
