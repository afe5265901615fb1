// Replaced by a later wave's vertex buffers: until then both tables are empty.
#include "runner/gfx/vertex_buffer_table.h"

int32_t VertexBuffer_Count() { return 0; }
int32_t VertexFormat_Count() { return 0; }
