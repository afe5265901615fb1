// What the buffers ask of the layers above them: the bytes of a vertex
// buffer, for the built-ins that copy vertex data into buffers, and the
// pixels of surfaces. The graphics layer fills the hooks at start-up; left
// empty, no vertex buffer or surface exists.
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

// A surface's pixels as the buffers see them: tightly packed rows.
struct BufferSurfaceInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 1;
};

struct BufferHooks {
    // Fills `source` for a vertex buffer's index; false when none has it.
    bool (*vertexBuffer)(int32_t index, BufferVertexSource* source) = nullptr;
    // Whether the surface exists at all.
    bool (*surfaceExists)(int32_t surface) = nullptr;
    // The size and pixel width of the surface's texture; false when it has none.
    bool (*surfaceInfo)(int32_t surface, BufferSurfaceInfo* info) = nullptr;
    // Reads all pixels into `pixels` (width * height * bytesPerPixel bytes).
    bool (*readSurface)(int32_t surface, uint8_t* pixels) = nullptr;
    // Replaces all pixels with `pixels`; the result the built-in hands back.
    int32_t (*writeSurface)(int32_t surface, const uint8_t* pixels) = nullptr;
};
extern BufferHooks g_BufferHooks;
