// The batcher's own state, shared by its files.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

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
    uint8_t* staging = nullptr;
    uint64_t stagingSize = 0;
    uint32_t capacity = 0;  // staging size / stride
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
