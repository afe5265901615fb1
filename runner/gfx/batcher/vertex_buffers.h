// The vertex buffers and vertex formats game code builds and refers to by index.
#pragma once

#include <cstdint>

// Slots of the vertex-buffer and vertex-format tables.
int32_t VertexBuffer_Count();
int32_t VertexFormat_Count();
// At shut-down: the device buffers of frozen vertex buffers let go.
void VertexBuffers_ReleaseFrozen();
