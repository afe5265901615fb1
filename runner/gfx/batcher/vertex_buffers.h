// The vertex buffers game code builds its meshes in, known by their index in
// one table. A buffer is opened with a vertex format, written vertex by
// vertex, closed, and drawn through the batcher; frozen, it is drawn straight
// from a static device buffer.
//
// A frozen buffer keeps its CPU bytes: the device buffer goes with the
// device when the device is lost, and the next submit makes it again from
// them, so a frozen mesh survives a device reset at the cost of its memory.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

struct RValue;

constexpr uint32_t VERTEX_NO_FORMAT = 0xFFFFFFFFu;

struct VertexBufferRecord {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;     // bytes
    uint32_t writeOffset = 0;  // the vertex being written (checked), the next byte (fast); the used size once closed
    uint32_t elementIndex = 0;       // fast writing: the element within the vertex
    uint32_t elementsPerVertex = 0;  // fast writing
    uint32_t writtenMask = 0;        // checked writing: the element bits written in this vertex
    int32_t vertexCount = 0;
    bool frozen = false;
    uint32_t builderFormat = VERTEX_NO_FORMAT;  // while open
    uint32_t contentFormat = VERTEX_NO_FORMAT;  // from the first close on
    BufferHandle device;                        // when frozen and made
};

// Slots of the table; a buffer's record (null for an index out of range or free).
int32_t VertexBuffer_Count();
VertexBufferRecord* VertexBuffer_Get(int32_t index);
// A new buffer of `capacity` bytes in the lowest free slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
void VertexBuffer_Delete(int32_t index);
void VertexBuffer_SetCapacity(VertexBufferRecord* record, uint32_t bytes);
// Makes the static device buffer; 0, or -1 when it cannot be made (the
// buffer stays as it was).
int32_t VertexBuffer_Freeze(VertexBufferRecord* record);
// Draws `count` vertices (negative: all) from `first`. The texture is a
// texture id, a page-entry handle or -1 for none.
void VertexBuffer_Submit(int32_t index, int32_t kind, const RValue* texture, int32_t first, int32_t count);
// Device loss and shut-down: the device buffers of frozen buffers let go.
void VertexBuffers_ReleaseFrozen();
// Game end: every buffer freed.
void VertexBuffers_FreeAll();
// The byte buffers' view of vertex buffers (buffer_create_from_vertex_buffer...).
void VertexBuffers_InstallBufferHooks();
