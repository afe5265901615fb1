// What the buffers ask of the layers above them: the bytes of a vertex
// buffer, for the built-ins that copy vertex data into buffers. The graphics
// layer fills the hooks at start-up; left empty, no vertex buffer exists.
#pragma once

#include <cstdint>

struct BufferVertexSource {
    const uint8_t* bytes = nullptr;  // the first vertex
    int32_t vertexCount = 0;
    bool frozen = false;
    bool hasFormat = false;    // the vertex buffer names a vertex format
    bool formatFound = false;  // and the format record exists
    int32_t stride = 0;        // bytes per vertex of that format
};

struct BufferHooks {
    // Fills `source` for a vertex buffer's index; false when none has it.
    bool (*vertexBuffer)(int32_t index, BufferVertexSource* source) = nullptr;
};
extern BufferHooks g_BufferHooks;
