// Stands in for custom vertex formats until they are built: no custom format
// exists.
#include "runner/gfx/batcher_services.h"

bool BatcherFormats_Find(int32_t /*code*/, BatcherCustomFormat* /*out*/) { return false; }
bool BatcherFormats_BuildLayout(int32_t /*code*/, VertexLayout* /*out*/) { return false; }
