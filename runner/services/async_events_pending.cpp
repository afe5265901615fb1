// The data structures' map store is not built yet: posted maps are only ids
// and there is nothing to free.
#include "runner/services/async_events.h"

void DsMap_Free(int32_t /*map*/) {}
