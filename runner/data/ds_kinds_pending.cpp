// Stand-ins for the shut-down of the kinds that do not exist yet: stacks,
// queues, grids and priority queues. No structure of those kinds can be made,
// so their tables are always empty and there is nothing to free.
#include "runner/data/ds_registry.h"

void DsStack_FreeAll() {}
void DsQueue_FreeAll() {}
void DsGrid_FreeAll() {}
void DsPriority_FreeAll() {}
