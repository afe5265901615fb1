// Vertex formats: the layouts game code describes for its own vertices, kept
// in a registry by id. The batcher and the vertex buffers look a format up by
// id to learn its stride and, at draw time, its input layout.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

// Element types and their sizes.
enum VertexElementType : uint32_t {
    VERTEX_TYPE_FLOAT1 = 1,
    VERTEX_TYPE_FLOAT2 = 2,
    VERTEX_TYPE_FLOAT3 = 3,
    VERTEX_TYPE_FLOAT4 = 4,
    VERTEX_TYPE_COLOUR = 5,  // four unsigned bytes, normalised
    VERTEX_TYPE_UBYTE4 = 6,
};
// Usages: 1 position, 2 colour, 3 normal, 4 texture coordinates, up to 14.
enum VertexElementUsage : uint32_t {
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
    VERTEX_USAGE_LAST = 14,
};
constexpr uint32_t VERTEX_FORMAT_ID_BASE = 0x1000000;
constexpr int32_t VERTEX_FORMAT_MAX_ELEMENTS = 32;

uint32_t VertexType_ComponentSize(uint32_t type);
uint32_t VertexType_ComponentCount(uint32_t type);
uint32_t VertexType_Size(uint32_t type);

struct VertexElementRecord {
    uint32_t offset;
    uint32_t type;
    uint32_t usage;
    uint32_t bit;
};

// One entry of the device input list built when a format ends.
struct VertexInputElement {
    uint32_t usage;
    uint32_t semanticIndex;
    VertexFormat format;
    uint32_t offset;
};

struct VertexFormatRecord {
    uint32_t id = 0;
    int32_t elementCount = 0;
    int32_t elementCapacity = 0;
    VertexElementRecord* elements = nullptr;
    VertexInputElement* inputs = nullptr;  // elementCount entries once ended
    uint32_t elementMask = 0;
    uint32_t stride = 0;
    uint32_t usageMask = 0;
};

// The registered format of an id; null when there is none. The record last
// found is kept for the next call.
VertexFormatRecord* VertexFormat_Get(uint32_t id);
void VertexFormat_AddElement(VertexFormatRecord* record, uint32_t type, uint32_t usage, uint32_t bit);
void VertexFormat_BuildInputElements(VertexFormatRecord* record);
bool VertexFormat_Equal(const VertexFormatRecord* a, const VertexFormatRecord* b);
// Gives the format under construction its id and registers it.
uint32_t VertexFormat_Register(VertexFormatRecord* record);
// Unregisters and frees a format; false when the id is not registered.
bool VertexFormat_Delete(uint32_t id);
int32_t VertexFormat_Count();
void VertexFormat_FreeAll();
// Tests: every format freed, none under construction, and the id counter
// back at its start.
void VertexFormat_Reset();
void VertexFormat_ResetBuilder();

// Switches the vertex writers between checked and fast forms.
void Vertex_SetCheckedWriters(bool checked);

// A custom vertex format: its stride and usage mask; false when the code
// names no format.
struct BatcherCustomFormat {
    uint32_t stride = 0;
    uint32_t usageMask = 0;
};
bool BatcherFormats_Find(int32_t code, BatcherCustomFormat* out);
// The input layout of a custom format for the built-in programs' attribute
// locations; false when the format has none.
bool BatcherFormats_BuildLayout(int32_t code, VertexLayout* out);
// A custom vertex format's element of the given usage and semantic index:
// its device format and offset; false when the format has none.
bool VertexFormats_FindElement(int32_t format, int32_t usage, int32_t semanticIndex, VertexFormat* type,
                               uint32_t* offset);
