// The batcher's own state, shared by its files.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/state/render_state_manager.h"

struct Texture;

enum DeviceVertexBufferFlags : uint32_t { DEVICE_VERTEX_BUFFER_DYNAMIC = 2 };

// A device vertex buffer. The batcher's ring holds the dynamic ones.
struct DeviceVertexBuffer {
    DeviceVertexBuffer* next;
    uint32_t flags;
    BufferHandle buffer;
    int32_t format;
    uint32_t stride;
    uint32_t writeOffset;  // bytes
    uint32_t capacity;     // bytes
    uint32_t generation;   // the frame generation it was last mapped in
    // The buffer's memory where the device keeps it mapped: batches are then
    // written straight into it instead of through the staging block.
    uint8_t* memory;
    // Signalled once the device has drawn the last frame that read it.
    FenceHandle fence;
    // Links the buffers mapped in the current frame.
    DeviceVertexBuffer* nextUsed;
    bool usedThisFrame;
};

struct BatcherState {
    int32_t kind = -1;  // -1: no batch open
    Texture* texture = nullptr;
    int32_t format = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
    float quadArea = 0.0f;  // a quad list's, in the units of the positions
    // The next request starts a new batch: after a strip or fan, whose
    // topology cannot be continued, and after every flush.
    bool noMerge = true;
    // The open batch's first vertex: in the staging block, or in the ring
    // buffer `direct` at `directOffset`, where the batch is drawn from as it is.
    uint8_t* staging = nullptr;
    uint32_t capacity = 0;  // the vertices there is room for from `staging` on
    DeviceVertexBuffer* direct = nullptr;
    uint32_t directOffset = 0;  // bytes
    // The staging block, for a device that cannot keep a buffer mapped and
    // for fans, which are drawn as the triangles they stand for.
    uint8_t* block = nullptr;
    uint64_t blockSize = 0;
    DeviceVertexBuffer* ringHead = nullptr;
    DeviceVertexBuffer* ringTail = nullptr;
    DeviceVertexBuffer* ringCurrent = nullptr;
    DeviceVertexBuffer* usedThisFrame = nullptr;
    uint32_t generation = 0;
};
extern BatcherState g_Batcher;

// The stride of a format code; an unknown custom code is reported and gives 1.
uint32_t Batcher_StrideOf(int32_t format);
// The built-in programs and input layouts (batcher_draw.cpp).
void BatcherPrograms_Release();

// One more quad of the open quad batch, as most sprites of a frame are:
// AllocQuads' continuing case, inline for the writers of many quads. Null
// when the batch cannot take it as it stands (AllocQuads then opens one).
inline void* Batcher_ContinueQuad(Texture* texture, int32_t format, float area)
{
    if (g_Batcher.kind != PRIMITIVE_QUAD_LIST || texture != g_Batcher.texture || format != g_Batcher.format ||
        g_Batcher.noMerge || g_Batcher.count + 4 > g_Batcher.capacity || g_RenderStateManager.DirtySummary() != 0)
        return nullptr;
    ++g_BatcherStats.allocRequests;
    uint8_t* memory = g_Batcher.staging + static_cast<size_t>(g_Batcher.stride) * g_Batcher.count;
    g_Batcher.count += 4;
    g_Batcher.quadArea += area;
    return memory;
}
