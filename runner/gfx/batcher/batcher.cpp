// The batch, its staging memory and the ring of device buffers it is drawn from.
// Where the device keeps the ring's buffers mapped, a batch is written straight
// into the ring buffer it is drawn from; else it is staged and copied at its flush.
#include "runner/gfx/batcher/batcher.h"

#include <cstddef>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/profile_marks.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/gr_device.h"

BatcherStats g_BatcherStats;
BatcherState g_Batcher;

namespace {

// A buffer filled in generation g may be written again from generation g + 1
// on, once the device has finished the frame that read it.
bool BatcherRing_Reusable(const DeviceVertexBuffer* record, uint32_t bytes)
{
    return record->capacity >= bytes && record->generation + 1 <= g_Batcher.generation &&
           GR_D3D_Device->FenceSignalled(record->fence);
}

DeviceVertexBuffer* BatcherRing_Create(uint32_t bytes)
{
    const uint32_t stride = g_Batcher.stride;
    const uint32_t wanted = bytes > BATCHER_MIN_RING_BYTES ? bytes : BATCHER_MIN_RING_BYTES;
    BufferDesc desc;
    desc.kind = BufferKind::Vertex;
    desc.size = stride * (wanted / stride);
    desc.dynamic = true;
    desc.persistent = true;
    RenderResult result = RENDER_OK;
    const BufferHandle buffer = GR_D3D_Device->CreateBuffer(desc, &result);
    GR_D3D_CheckHResult(result, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    if (!buffer) return nullptr;
    auto* record = static_cast<DeviceVertexBuffer*>(MM_AllocClear(sizeof(DeviceVertexBuffer)));
    record->flags = DEVICE_VERTEX_BUFFER_DYNAMIC;
    record->buffer = buffer;
    record->format = g_Batcher.format;
    record->stride = stride;
    record->capacity = desc.size;
    record->memory = static_cast<uint8_t*>(GR_D3D_Device->PersistentMemory(buffer));
    if (g_Batcher.ringTail != nullptr)
        g_Batcher.ringTail->next = record;
    else
        g_Batcher.ringHead = record;
    g_Batcher.ringTail = record;
    ++g_BatcherStats.ringBuffers;
    return record;
}

// The buffer the next `bytes` go into, with the byte offset they go at.
DeviceVertexBuffer* BatcherRing_Choose(uint32_t bytes, uint32_t* offset)
{
    DeviceVertexBuffer* current = g_Batcher.ringCurrent;
    if (current != nullptr) {
        const uint32_t stride = g_Batcher.stride;
        const uint32_t rounded = (current->writeOffset + stride - 1) / stride * stride;
        if (rounded + bytes <= current->capacity) {
            *offset = rounded;
            return current;
        }
        uint32_t searched = 0;
        DeviceVertexBuffer* candidate = current->next != nullptr ? current->next : g_Batcher.ringHead;
        while (candidate != current) {
            ++searched;
            if (BatcherRing_Reusable(candidate, bytes)) {
                if (searched > g_BatcherStats.longestRingSearch) g_BatcherStats.longestRingSearch = searched;
                candidate->writeOffset = 0;
                g_Batcher.ringCurrent = candidate;
                *offset = 0;
                return candidate;
            }
            candidate = candidate->next != nullptr ? candidate->next : g_Batcher.ringHead;
        }
        if (searched > g_BatcherStats.longestRingSearch) g_BatcherStats.longestRingSearch = searched;
    }
    DeviceVertexBuffer* created = BatcherRing_Create(bytes);
    if (created == nullptr) return nullptr;
    g_Batcher.ringCurrent = created;
    *offset = 0;
    return created;
}

// The first block already holds as much as the smallest ring buffer, so the
// first batches of a run are not split while the block is still tiny.
void BatcherStaging_Grow(uint64_t bytes)
{
    if (bytes < BATCHER_MIN_RING_BYTES) bytes = BATCHER_MIN_RING_BYTES;
    uint64_t size = 1;
    while (size < bytes) size <<= 1;
    g_Batcher.block = static_cast<uint8_t*>(MM_ReAlloc(g_Batcher.block, size));
    g_Batcher.blockSize = size;
}

// The batch just set up goes into the staging block, with room for `bytes`.
void BatcherBatch_OpenStaged(uint64_t bytes)
{
    g_Batcher.direct = nullptr;
    if (bytes > g_Batcher.blockSize) BatcherStaging_Grow(bytes);
    g_Batcher.staging = g_Batcher.block;
    g_Batcher.capacity = g_Batcher.stride != 0 ? static_cast<uint32_t>(g_Batcher.blockSize / g_Batcher.stride) : 0;
}

// The batch just set up goes straight into a ring buffer with room for
// `bytes` from where it starts, and may fill what the buffer has left. Not
// for a fan, nor before the ring's first buffer shows the device keeps its
// buffers mapped (a device that cannot is never asked for a buffer for an
// open batch, which may come to nothing).
bool BatcherBatch_OpenDirect(uint64_t bytes)
{
    const DeviceVertexBuffer* current = g_Batcher.ringCurrent;
    if (g_Batcher.kind == PRIMITIVE_TRIANGLE_FAN || current == nullptr || current->memory == nullptr ||
        GR_D3D_Device == nullptr || bytes > UINT32_MAX)
        return false;
    uint32_t offset = 0;
    DeviceVertexBuffer* record = BatcherRing_Choose(static_cast<uint32_t>(bytes), &offset);
    if (record == nullptr || record->memory == nullptr) return false;
    g_Batcher.direct = record;
    g_Batcher.directOffset = offset;
    g_Batcher.staging = record->memory + offset;
    g_Batcher.capacity = (record->capacity - offset) / g_Batcher.stride;
    return true;
}

// Copies the batch into the device buffer, a fan as the triangles it stands for.
void BatcherRing_Fill(uint8_t* destination, uint32_t count)
{
    const uint32_t stride = g_Batcher.stride;
    if (g_Batcher.kind != PRIMITIVE_TRIANGLE_FAN) {
        std::memcpy(destination, g_Batcher.staging, static_cast<size_t>(count) * stride);
        return;
    }
    const uint8_t* centre = g_Batcher.staging;
    for (uint32_t i = 1; i + 1 < g_Batcher.count; ++i) {
        std::memcpy(destination, centre, stride);
        std::memcpy(destination + stride, g_Batcher.staging + static_cast<size_t>(i) * stride, 2 * stride);
        destination += 3 * stride;
    }
}

// Whether every vertex of a textured batch is opaque white.
bool BatcherBatch_AllWhite()
{
    if (g_Batcher.format != VERTEX_FORMAT_TEXTURED) return false;
    const uint8_t* colour = g_Batcher.staging + offsetof(VertexTextured, colour);
    for (uint32_t i = 0; i < g_Batcher.count; ++i, colour += sizeof(VertexTextured)) {
        uint32_t value;
        std::memcpy(&value, colour, sizeof(value));
        if (value != 0xFFFFFFFFu) return false;
    }
    return true;
}

void BatcherBatch_Close()
{
    g_Batcher.count = 0;
    g_Batcher.quadArea = 0.0f;
    g_Batcher.kind = -1;
    g_Batcher.noMerge = true;
    g_Batcher.direct = nullptr;
    BatcherStates_Flush();
}

}  // namespace

uint32_t Batcher_StrideOf(int32_t format)
{
    if ((format & VERTEX_FORMAT_CUSTOM_BIT) == 0) return static_cast<uint32_t>(format);
    BatcherCustomFormat custom;
    if (!BatcherFormats_Find(format, &custom) || custom.stride == 0) {
        g_OutputConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(format));
        return 1;
    }
    return custom.stride;
}

namespace Graphics {

void* AllocQuads(Texture* texture, int32_t format, int32_t quads, float area)
{
    // AllocVerts' continuing case without its set-up.
    if (quads == 1) {
        if (void* memory = Batcher_ContinueQuad(texture, format, area)) return memory;
    }
    void* memory = AllocVerts(PRIMITIVE_QUAD_LIST, texture, format, quads > 0 ? quads * 4 : 0);
    g_Batcher.quadArea += area;
    return memory;
}

void* AllocVerts(int32_t kind, Texture* texture, int32_t format, int32_t count)
{
    ++g_BatcherStats.allocRequests;
    if (count < 0) count = 0;
    const uint32_t n = static_cast<uint32_t>(count);
    const bool continues = texture == g_Batcher.texture && kind == g_Batcher.kind && format == g_Batcher.format &&
                           !BatcherStates_Pending() && !g_Batcher.noMerge &&
                           static_cast<uint64_t>(g_Batcher.count) + n <= g_Batcher.capacity;
    if (!continues) {
        const uint32_t previous = g_Batcher.count;
        const bool overflowed = static_cast<uint64_t>(previous) + n > g_Batcher.capacity;
        Flush();
        g_Batcher.kind = kind;
        g_Batcher.texture = texture;
        g_Batcher.format = format;
        g_Batcher.stride = Batcher_StrideOf(format);
        g_Batcher.noMerge =
            kind == PRIMITIVE_LINE_STRIP || kind == PRIMITIVE_TRIANGLE_STRIP || kind == PRIMITIVE_TRIANGLE_FAN;
        // A batch that just ran out of room will likely be followed by one as
        // large, so the room is found for both at once.
        const uint32_t start = overflowed && previous + n <= static_cast<uint32_t>(BATCHER_MAX_VERTS) ? previous : 0;
        const uint64_t bytes = (static_cast<uint64_t>(start) + n) * g_Batcher.stride;
        if (!BatcherBatch_OpenDirect(bytes)) BatcherBatch_OpenStaged(bytes);
    }
    uint8_t* memory = g_Batcher.staging + static_cast<size_t>(g_Batcher.stride) * g_Batcher.count;
    g_Batcher.count += n;
    return memory;
}

void UnallocVerts(int32_t n)
{
    if (n <= 0) return;
    const uint32_t back = static_cast<uint32_t>(n);
    g_Batcher.count = back < g_Batcher.count ? g_Batcher.count - back : 0;
}

int32_t GetMaxVerts() { return BATCHER_MAX_VERTS; }

void Flush()
{
    ProfileBlockScope mark(PROFILE_BLOCK_GRAPHICS_FLUSH);
    if (g_Batcher.kind == -1) {
        BatcherStates_Flush();
        return;
    }
    if (g_Batcher.count > g_BatcherStats.largestBatch) g_BatcherStats.largestBatch = g_Batcher.count;
    uint32_t vertices = g_Batcher.count;
    if (g_Batcher.kind == PRIMITIVE_TRIANGLE_FAN) {
        // Fewer than three vertices make no triangle, and (count - 2) x 3
        // would wrap round to a huge count.
        vertices = vertices >= 3 ? (vertices - 2) * 3 : 0;
    } else if (g_Batcher.kind == PRIMITIVE_QUAD_LIST) {
        vertices -= vertices % 4;
    }
    if (vertices == 0 || GR_D3D_Device == nullptr) {
        BatcherBatch_Close();
        return;
    }
    const uint32_t bytes = vertices * g_Batcher.stride;
    uint32_t offset = g_Batcher.directOffset;
    DeviceVertexBuffer* record = g_Batcher.direct;
    if (record == nullptr) {
        record = BatcherRing_Choose(bytes, &offset);
        void* mapped = nullptr;
        if (record != nullptr)
            mapped = GR_D3D_Device->MapBuffer(record->buffer, offset == 0 ? MapMode::Discard : MapMode::NoOverwrite);
        if (mapped == nullptr) {
            BatcherBatch_Close();
            return;
        }
        BatcherRing_Fill(static_cast<uint8_t*>(mapped) + offset, vertices);
        GR_D3D_Device->UnmapBuffer(record->buffer);
    }
    record->generation = g_Batcher.generation;
    if (!record->usedThisFrame) {
        record->usedThisFrame = true;
        record->nextUsed = g_Batcher.usedThisFrame;
        g_Batcher.usedThisFrame = record;
    }
    BatcherTextures_BindBase(g_Batcher.texture);
    const int32_t kind = g_Batcher.kind == PRIMITIVE_TRIANGLE_FAN ? PRIMITIVE_TRIANGLE_LIST : g_Batcher.kind;
    DrawBatch(kind, vertices, offset, g_Batcher.format, record->buffer, g_Batcher.quadArea, BatcherBatch_AllWhite());
    record->writeOffset = offset + bytes;
    g_BatcherStats.frameVertices += vertices;
    BatcherBatch_Close();
}

void ForgetBatchTexture(const Texture* texture)
{
    if (texture == nullptr || g_Batcher.texture != texture) return;
    if (g_Batcher.kind != -1) Flush();
    g_Batcher.texture = nullptr;
}

void ResetVertexRing()
{
    // One fence behind the frame tells when each buffer it filled is free again.
    if (GR_D3D_Device != nullptr) {
        for (DeviceVertexBuffer* record = g_Batcher.usedThisFrame; record != nullptr; record = record->nextUsed) {
            GR_D3D_Device->DestroyFence(record->fence);
            record->fence = GR_D3D_Device->InsertFence();
        }
    }
    for (DeviceVertexBuffer* record = g_Batcher.usedThisFrame; record != nullptr;) {
        DeviceVertexBuffer* next = record->nextUsed;
        record->usedThisFrame = false;
        record->nextUsed = nullptr;
        record = next;
    }
    g_Batcher.usedThisFrame = nullptr;
    ++g_Batcher.generation;
    g_Batcher.kind = -1;
    g_Batcher.direct = nullptr;
    g_Batcher.count = 0;
    g_Batcher.quadArea = 0.0f;
    g_Batcher.noMerge = true;
    if (g_BatcherStats.frameVertices > g_BatcherStats.maxFrameVertices)
        g_BatcherStats.maxFrameVertices = g_BatcherStats.frameVertices;
    g_BatcherStats.frameVertices = 0;
    g_BatcherStats.lastFrameDrawCalls = g_BatcherStats.drawCalls;
    g_BatcherStats.drawCalls = 0;
}

void ReleaseVertexBuffers()
{
    for (DeviceVertexBuffer* record = g_Batcher.ringHead; record != nullptr;) {
        DeviceVertexBuffer* next = record->next;
        if (GR_D3D_Device != nullptr) {
            GR_D3D_Device->DestroyBuffer(record->buffer);
            GR_D3D_Device->DestroyFence(record->fence);
        }
        MM_Free(record);
        record = next;
    }
    g_Batcher.ringHead = g_Batcher.ringTail = g_Batcher.ringCurrent = nullptr;
    g_Batcher.usedThisFrame = nullptr;
    g_Batcher.kind = -1;
    g_Batcher.direct = nullptr;
    g_Batcher.staging = g_Batcher.block;
    g_Batcher.capacity = 0;
    g_Batcher.count = 0;
    g_Batcher.quadArea = 0.0f;
    g_Batcher.noMerge = true;
    g_BatcherStats = BatcherStats{};
    BatcherPrograms_Release();
}

// The frame and device code name these after what they ask of the batcher.
void EndBatcherFrame() { ResetVertexRing(); }

}  // namespace Graphics

void Batcher_CreateDeviceObjects() { Graphics::CreateInputLayouts(); }
void Batcher_ReleaseDeviceObjects()
{
    VertexBuffers_ReleaseFrozen();
    Graphics::ReleaseVertexBuffers();
}
