// The vertex batcher: every primitive the runner draws is written by its
// caller into vertex memory handed out here. Consecutive requests of the same
// primitive kind, texture and vertex format become one batch, which lands in
// a ring of dynamic device buffers (written there straight where the device
// keeps them mapped, else copied there at its flush) and is drawn with one
// draw call when anything changes or a flush is asked for.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

struct Texture;

enum PrimitiveKind : int32_t {
    PRIMITIVE_POINT_LIST = 1,
    PRIMITIVE_LINE_LIST = 2,
    PRIMITIVE_LINE_STRIP = 3,
    PRIMITIVE_TRIANGLE_LIST = 4,
    PRIMITIVE_TRIANGLE_STRIP = 5,
    PRIMITIVE_TRIANGLE_FAN = 6,  // drawn as a triangle list
    PRIMITIVE_QUAD_LIST = 7,     // AllocQuads' own: four vertices a quad, drawn indexed
};

// Built-in vertex formats are named by their stride; a custom format's code
// is its record id, which has this bit set.
constexpr int32_t VERTEX_FORMAT_COLOUR = 16;    // x, y, z; colour
constexpr int32_t VERTEX_FORMAT_TEXTURED = 24;  // u, v; colour; x, y, z
constexpr int32_t VERTEX_FORMAT_FULL = 36;      // x, y, z; nx, ny, nz; colour; u, v
constexpr int32_t VERTEX_FORMAT_CUSTOM_BIT = 0x1000000;

// Colours are 0xAABBGGRR words: red is the first byte in memory.
struct VertexColour {
    float x, y, z;
    uint32_t colour;
};
struct VertexTextured {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct VertexFull {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexColour) == VERTEX_FORMAT_COLOUR);
static_assert(sizeof(VertexTextured) == VERTEX_FORMAT_TEXTURED);
static_assert(sizeof(VertexFull) == VERTEX_FORMAT_FULL);

// The largest vertex count a caller puts in one request; larger requests
// still get memory.
constexpr int32_t BATCHER_MAX_VERTS = 16384;
// The smallest ring buffer in bytes.
constexpr uint32_t BATCHER_MIN_RING_BYTES = 0x90000;

struct BatcherStats {
    uint32_t allocRequests = 0;
    uint32_t drawCalls = 0;         // in this frame
    uint32_t frameVertices = 0;     // drawn in this frame
    uint32_t maxFrameVertices = 0;  // the largest frame total so far
    uint32_t largestBatch = 0;
    uint32_t ringBuffers = 0;
    uint32_t longestRingSearch = 0;
    uint32_t clears = 0;
    uint32_t lastFrameDrawCalls = 0;  // the draw calls of the frame that ended last
};
extern BatcherStats g_BatcherStats;
// The colour of the last whole-target colour clear.
extern uint32_t g_LastClearColour;

namespace Graphics {
// Memory for `count` vertices of the format's stride, to be filled before the
// next batcher or state call.
void* AllocVerts(int32_t kind, Texture* texture, int32_t format, int32_t count);
// Memory for `quads` quads of four vertices each, corners in order round the
// quad (drawn as the triangles 0-1-2 and 2-3-0). `area` is what the quads
// cover together, in the units of their positions: the device hands a batch
// with much to fill on in parts.
void* AllocQuads(Texture* texture, int32_t format, int32_t quads, float area);
// Gives back the last n vertices of the open batch.
void UnallocVerts(int32_t n);
int32_t GetMaxVerts();
// Draws and empties the open batch; with none open, applies pending render states.
void Flush();
// A texture about to be freed is no longer the batch's: an open batch drawing
// with it is drawn first, so what was asked for before the free still shows.
void ForgetBatchTexture(const Texture* texture);
// One draw of `count` vertices at a byte offset of a device buffer; a quad
// list's `quadArea` is the area its quads cover, in the units of their
// positions. `allWhite`: every vertex's colour is opaque white, so a textured
// batch may be drawn without multiplying by it.
void DrawBatch(int32_t kind, uint32_t count, uint32_t byteOffset, int32_t format, BufferHandle buffer,
               float quadArea = 0.0f, bool allWhite = false);
// The end of a frame: buffers filled in it become reusable in a later one.
void ResetVertexRing();
// At device creation: the built-in programs and input layouts.
void CreateInputLayouts();
// At device loss and shut-down: the ring, the programs and the layouts.
void ReleaseVertexBuffers();
// Flags: bit 0 colour, bit 1 depth and stencil.
void Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
// The frame code's name for ResetVertexRing.
void EndBatcherFrame();
}  // namespace Graphics

// The device code's names for CreateInputLayouts and ReleaseVertexBuffers.
void Batcher_CreateDeviceObjects();
void Batcher_ReleaseDeviceObjects();
