// Vertex formats and the vertex writers.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

void VertexFormat_FreeAll();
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
