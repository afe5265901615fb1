// Replaced by W2.09's grids and a later wave's stacks, queues and priority
// queues: until then no structure of those kinds can be made, so their
// tables are always empty, there is nothing to free at shut-down, and the
// grid accessors have one form.
#include "runner/collections/ds_registry.h"

void DsStack_FreeAll() {}
void DsQueue_FreeAll() {}
void DsGrid_FreeAll() {}
void DsPriority_FreeAll() {}
void DS_SetGridAccessors(bool /*checked*/) {}
