// Replaced when custom vertex formats land: until then no custom format
// exists.
#include "runner/gfx/batcher_services.h"

bool BatcherFormats_Find(int32_t /*code*/, BatcherCustomFormat* /*out*/) { return false; }
bool BatcherFormats_BuildLayout(int32_t /*code*/, VertexLayout* /*out*/) { return false; }
