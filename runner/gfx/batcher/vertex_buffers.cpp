// The vertex-buffer table, freezing into static device buffers and submit.
#include "runner/gfx/batcher/vertex_buffers.h"

#include <cstring>

#include "runner/buffers/buffer_hooks.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/shader/shader_texture_args.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

// Holds the table of vertex buffers and takes each from creation through freezing to drawing and
// release. An index is a slot in the table, and a null slot is free for reuse. A submit clamps the
// range, resolves the texture and format, and then either draws a frozen buffer straight from its
// device buffer or copies the CPU bytes into the batcher. The device buffer can be dropped at any
// time and made again, because the CPU bytes stay with the record until deletion.
VertexBufferRecord** g_VertexBuffers = nullptr;
// Counts slots, free ones included, so it is not the number of live buffers.
int32_t g_VertexBufferCount = 0;

constexpr uint32_t kUsagePositionColour = (1u << VERTEX_USAGE_POSITION) | (1u << VERTEX_USAGE_COLOUR);

// Clears the handle but leaves the frozen flag, which is how VertexBuffer_Submit knows to make the
// device buffer again.
void VertexBuffer_ReleaseDevice(VertexBufferRecord* record)
{
    if (record->device && GR_D3D_Device != nullptr) GR_D3D_Device->DestroyBuffer(record->device);
    record->device = BufferHandle{};
}

// Overwrites the handle without destroying an old one, so call it with none held:
// VertexBuffer_Freeze releases first and VertexBuffer_Submit tests for an empty handle.
bool VertexBuffer_MakeDevice(VertexBufferRecord* record, const VertexFormatRecord* format)
{
    if (GR_D3D_Device == nullptr || format == nullptr) return false;
    const uint64_t size = static_cast<uint64_t>(format->stride) * static_cast<uint64_t>(record->vertexCount);
    const uint32_t upload = record->writeOffset < record->capacity ? record->writeOffset : record->capacity;
    // The upload must lie within the bytes written and allocated: 10 vertices of 24 bytes need
    // 240, so a writeOffset of 200 fails. An empty buffer fails too.
    if (size == 0 || size > upload) return false;
    BufferDesc desc;
    desc.kind = BufferKind::Vertex;
    desc.size = static_cast<uint32_t>(size);
    desc.dynamic = false;
    desc.initialData = record->data;
    RenderResult result = RENDER_OK;
    record->device = GR_D3D_Device->CreateBuffer(desc, &result);
    GR_D3D_CheckHResult(result, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    return static_cast<bool>(record->device);
}

// The texture a submit draws with; false (reported) for a number that names
// no texture.
bool VertexBuffer_Texture(const RValue* argument, Texture** texture)
{
    *texture = nullptr;
    int32_t page = -1;
    // A page-entry handle is tried first. Undefined and -1 both mean no texture and succeed with a
    // null pointer; any other number is truncated to a page index.
    if (!TextureArg_PageOfEntry(argument, &page)) {
        if (RValue_Kind(argument) == VALUE_UNDEFINED) return true;
        const double number = RValue_ToReal(argument);
        if (number == -1.0) return true;
        page = Real_TruncateToInt32(number);
    }
    TexturePage* record = GR_Texture_GetPage(page);
    if (record == nullptr) {
        Error_Show("vertex_submit: trying to use a texture that does not exist");
        return false;
    }
    // A page still lent the fallback image draws with the fallback's texture.
    Texture* own = GR_Texture_GetDeviceTexture(page);
    *texture = own != nullptr ? own : record->texture;
    return true;
}

void VertexBuffer_SubmitBatched(const VertexBufferRecord* record, const VertexFormatRecord* format, int32_t kind,
                                Texture* texture, int32_t first, int32_t count)
{
    const uint32_t stride = format->stride;
    const uint8_t* source = record->data + static_cast<size_t>(first) * stride;
    const int32_t format_id = static_cast<int32_t>(format->id);
    // What fits in one batch is copied in a single piece, whatever the primitive kind.
    if (static_cast<uint64_t>(count) * stride < BATCHER_MIN_RING_BYTES && count < BATCHER_MAX_VERTS) {
        void* memory = Graphics::AllocVerts(kind, texture, format_id, count);
        std::memcpy(memory, source, static_cast<size_t>(count) * stride);
        return;
    }
    int32_t group = 0;
    // The group is the number of vertices in one primitive. Lists can be cut between groups, but
    // in strips and fans neighbouring primitives share vertices, so one too large is reported and
    // dropped.
    switch (kind) {
    case PRIMITIVE_POINT_LIST: group = 1; break;
    case PRIMITIVE_LINE_LIST: group = 2; break;
    case PRIMITIVE_TRIANGLE_LIST: group = 3; break;
    default: g_OutputConsole->Output("vertex_submit()::size exceeds maximum allowable size\n"); return;
    }
    uint32_t chunk = BATCHER_MIN_RING_BYTES / stride;
    if (chunk > static_cast<uint32_t>(BATCHER_MAX_VERTS)) chunk = BATCHER_MAX_VERTS;
    // Rounds down so no primitive is split: if 1000 vertices fitted, triangles would go in chunks
    // of 999. A chunk of 0 must return, or the loop below would not advance.
    chunk -= chunk % static_cast<uint32_t>(group);
    if (chunk == 0) return;
    // Each chunk is a batch of its own: merged, they would be the batch too
    // large for one draw again.
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < static_cast<int32_t>(chunk) ? count - done : static_cast<int32_t>(chunk);
        void* memory = Graphics::AllocVerts(kind, texture, format_id, n);
        std::memcpy(memory, source + static_cast<size_t>(done) * stride, static_cast<size_t>(n) * stride);
        Graphics::Flush();
        done += n;
    }
}

// Lends the record's own block to the byte-buffer code; the pointer holds until the buffer is
// resized or deleted. hasFormat without formatFound means the recorded format id is no longer
// found, and the stride is then 0.
bool VertexBuffers_HookSource(int32_t index, BufferVertexSource* source)
{
    const VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr) return false;
    const VertexFormatRecord* format =
        record->contentFormat != VERTEX_NO_FORMAT ? VertexFormat_Get(record->contentFormat) : nullptr;
    source->bytes = record->data;
    source->vertexCount = record->vertexCount;
    source->frozen = record->frozen;
    source->hasFormat = record->contentFormat != VERTEX_NO_FORMAT;
    source->formatFound = format != nullptr;
    source->stride = format != nullptr ? static_cast<int32_t>(format->stride) : 0;
    return true;
}

}  // namespace

int32_t VertexBuffer_Count() { return g_VertexBufferCount; }

// References of this kind are valid below the table's slot count (is_ref_valid, handle_parse).
[[maybe_unused]] static const bool s_vertexBufferRefsHooked =
    (g_RefValidityHooks.count[REF_COUNT_VERTEX_BUFFER] = VertexBuffer_Count, true);

// The record stays at its address until it is deleted, since growing the table moves just the
// array of pointers.
VertexBufferRecord* VertexBuffer_Get(int32_t index)
{
    if (index < 0 || index >= g_VertexBufferCount || g_VertexBuffers == nullptr) return nullptr;
    return g_VertexBuffers[index];
}

int32_t VertexBuffer_Create(uint32_t capacity)
{
    if (g_VertexBufferCount != 0 && g_VertexBuffers == nullptr) {
        Error_Show("g_VertexBufferCount set without g_VertexBuffers\n");
        return -1;
    }
    // The lowest free slot is taken, so the index of a deleted buffer can soon name a new one.
    int32_t index = 0;
    while (index < g_VertexBufferCount && g_VertexBuffers[index] != nullptr) ++index;
    if (index == g_VertexBufferCount) {
        // The table starts at 32 slots and doubles: 32, 64, 128. The added slots must be nulled,
        // as null is what marks a slot free.
        const int32_t grown = g_VertexBufferCount == 0 ? 32 : g_VertexBufferCount * 2;
        g_VertexBuffers = static_cast<VertexBufferRecord**>(
            MM_ReAlloc(g_VertexBuffers, sizeof(VertexBufferRecord*) * static_cast<uint64_t>(grown)));
        for (int32_t i = g_VertexBufferCount; i < grown; ++i) g_VertexBuffers[i] = nullptr;
        g_VertexBufferCount = grown;
    }
    auto* record = new VertexBufferRecord();
    // A capacity of 0 still gets a one-byte block, while the recorded capacity stays 0.
    record->data = static_cast<uint8_t*>(MM_AllocClear(capacity != 0 ? capacity : 1));
    record->capacity = capacity;
    g_VertexBuffers[index] = record;
    return index;
}

void VertexBuffer_Delete(int32_t index)
{
    VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr) return;
    VertexBuffer_ReleaseDevice(record);
    MM_Free(record->data);
    delete record;
    g_VertexBuffers[index] = nullptr;
}

// The block may move, so pointers into the old data are stale afterwards. Shrinking does not
// adjust writeOffset or vertexCount; the caller does that.
void VertexBuffer_SetCapacity(VertexBufferRecord* record, uint32_t bytes)
{
    if (bytes == record->capacity) return;
    record->data = static_cast<uint8_t*>(MM_ReAlloc(record->data, bytes != 0 ? bytes : 1));
    record->capacity = bytes;
}

int32_t VertexBuffer_Freeze(VertexBufferRecord* record)
{
    // Releasing first keeps a handle from being overwritten and lost. The frozen flag is set only
    // once the device buffer exists.
    VertexBuffer_ReleaseDevice(record);
    if (!VertexBuffer_MakeDevice(record, VertexFormat_Get(record->contentFormat))) return -1;
    record->frozen = true;
    return 0;
}

void VertexBuffer_Submit(int32_t index, int32_t kind, const RValue* textureArgument, int32_t first, int32_t count)
{
    VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr) {
        Error_Show("Vertex Submit being passed an invalid buffer index");
        return;
    }
    // A kind that names no primitive (release mode passes any) draws points.
    if (kind < PRIMITIVE_POINT_LIST || kind > PRIMITIVE_TRIANGLE_FAN) kind = PRIMITIVE_POINT_LIST;
    if (first < 0) first = 0;
    // The sum is taken in 64 bits so it cannot overflow. With 10 vertices, first 6 and count 8 or
    // -1, 4 are drawn; first 12 gives -2 and returns below.
    if (count < 0 || static_cast<int64_t>(first) + count > record->vertexCount) count = record->vertexCount - first;
    if (count <= 0) return;
    Texture* texture = nullptr;
    if (!VertexBuffer_Texture(textureArgument, &texture)) return;
    const VertexFormatRecord* format = VertexFormat_Get(record->contentFormat);
    if (format == nullptr || format->stride == 0) {
        Error_Show("vertex_submit: vertex format invalid");
        return;
    }
    // A fan from a frozen buffer falls through to the batched path, which can serve it because the
    // CPU bytes were kept.
    if (record->frozen && kind != PRIMITIVE_TRIANGLE_FAN) {
        if (!record->device && !VertexBuffer_MakeDevice(record, format)) return;
        // Draws what the batcher has queued first, so that submission order is kept. The first
        // vertex becomes a byte offset below: vertex 6 at a stride of 24 is 144.
        Graphics::Flush();
        Graphics::SetTexture(BatcherShader_BaseStage(), texture);
        Graphics::DrawBatch(kind, static_cast<uint32_t>(count), static_cast<uint32_t>(first) * format->stride,
                            static_cast<int32_t>(format->id), record->device);
        return;
    }
    // Without a user shader the format must hold both position and colour; having one of the two
    // bits is not enough.
    if (!BatcherShader_UserCurrent() && (format->usageMask & kUsagePositionColour) != kUsagePositionColour) {
        Error_Show(
            "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
            "position and colour)");
        return;
    }
    VertexBuffer_SubmitBatched(record, format, kind, texture, first, count);
}

void VertexBuffers_ReleaseFrozen()
{
    for (int32_t i = 0; i < g_VertexBufferCount && g_VertexBuffers != nullptr; ++i)
        if (g_VertexBuffers[i] != nullptr) VertexBuffer_ReleaseDevice(g_VertexBuffers[i]);
}

void VertexBuffers_FreeAll()
{
    // The records go before the table, because VertexBuffer_Delete finds them through it. With
    // pointer and count reset, a later create starts a new table.
    for (int32_t i = 0; i < g_VertexBufferCount; ++i) VertexBuffer_Delete(i);
    MM_Free(g_VertexBuffers);
    g_VertexBuffers = nullptr;
    g_VertexBufferCount = 0;
}

void VertexBuffers_InstallBufferHooks() { g_BufferHooks.vertexBuffer = VertexBuffers_HookSource; }
