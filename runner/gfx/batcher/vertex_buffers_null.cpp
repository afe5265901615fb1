// Stands in until game code's vertex buffers are built: both tables are empty
// and no buffer is frozen.
#include "runner/gfx/batcher/vertex_buffers.h"

int32_t VertexBuffer_Count() { return 0; }
int32_t VertexFormat_Count() { return 0; }
void VertexBuffers_ReleaseFrozen() {}
