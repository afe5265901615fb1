// Vertex and constant buffers, the vertex layout and drawing.
#include <cmath>

#include "platform/graphics/gl_device.h"

namespace {

// Draws a part holds at most. A software rasteriser keeps, for each draw
// that follows a change of program, texture or other state, a copy of its
// whole fragment state (some 32 KiB) in the part's memory, so a long part of
// small mixed draws (shapes between text) costs fresh pages and copies in
// this thread; short parts reuse the memory of the last.
constexpr uint32_t kDrawsPerPart = 32;

// Quads the static index list holds: their 16-bit indices reach 65,535.
constexpr uint32_t kQuadIndexQuads = 16384;

struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalised;
};

// 0 for the strips, which cannot be cut without repeating vertices.
uint32_t VerticesPerPrimitive(Topology topology)
{
    switch (topology) {
    case Topology::PointList: return 1;
    case Topology::LineList: return 2;
    case Topology::TriangleList: return 3;
    default: return 0;
    }
}

AttributeFormat ToGL(VertexFormat format)
{
    switch (format) {
    case VertexFormat::Float1: return {1, GL_FLOAT, GL_FALSE};
    case VertexFormat::Float2: return {2, GL_FLOAT, GL_FALSE};
    case VertexFormat::Float3: return {3, GL_FLOAT, GL_FALSE};
    case VertexFormat::Float4: return {4, GL_FLOAT, GL_FALSE};
    case VertexFormat::UByte4Norm: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case VertexFormat::UByte4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    }
    return {4, GL_FLOAT, GL_FALSE};
}

GLenum ToGL(Topology topology)
{
    switch (topology) {
    case Topology::PointList: return GL_POINTS;
    case Topology::LineList: return GL_LINES;
    case Topology::LineStrip: return GL_LINE_STRIP;
    case Topology::TriangleList: return GL_TRIANGLES;
    case Topology::TriangleStrip: return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

}  // namespace

// A persistent buffer's storage cannot be resized or orphaned; it stays
// mapped for writing and reading (the batcher reads a batch's colours back)
// and coherent, so what is written before a draw is what the draw reads.
bool GLRenderDevice::MakePersistent(GLBuffer* buffer)
{
    constexpr GLbitfield kAccess = GL_MAP_WRITE_BIT | GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    m_gl.glBufferStorage(buffer->target, buffer->desc.size, nullptr, kAccess);
    if (m_gl.glGetError() != GL_NO_ERROR) return false;
    buffer->persistent = m_gl.glMapBufferRange(buffer->target, 0, buffer->desc.size, kAccess);
    while (m_gl.glGetError() != GL_NO_ERROR) {
    }
    return buffer->persistent != nullptr;
}

BufferHandle GLRenderDevice::CreateBuffer(const BufferDesc& desc, RenderResult* result)
{
    if (desc.size == 0) {
        if (result != nullptr) *result = RENDER_ERROR_INVALID_ARG;
        return {};
    }
    while (m_gl.glGetError() != GL_NO_ERROR) {
    }
    GLBuffer buffer{
        0,
        desc.kind == BufferKind::Vertex ? static_cast<GLenum>(GL_ARRAY_BUFFER) : static_cast<GLenum>(GL_UNIFORM_BUFFER),
        desc, false, nullptr};
    buffer.desc.initialData = nullptr;
    buffer.desc.persistent = false;
    m_gl.glGenBuffers(1, &buffer.name);
    m_gl.glBindBuffer(buffer.target, buffer.name);
    if (desc.persistent && desc.dynamic && desc.initialData == nullptr && m_gl.glBufferStorage != nullptr) {
        buffer.desc.persistent = MakePersistent(&buffer);
        if (!buffer.desc.persistent) {
            // Storage once given is fixed: the plain road needs a new name.
            m_gl.glDeleteBuffers(1, &buffer.name);
            m_gl.glGenBuffers(1, &buffer.name);
            m_gl.glBindBuffer(buffer.target, buffer.name);
        }
    }
    if (!buffer.desc.persistent)
        m_gl.glBufferData(buffer.target, desc.size, desc.initialData, desc.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    const GLenum error = m_gl.glGetError();
    if (error != GL_NO_ERROR) {
        m_gl.glDeleteBuffers(1, &buffer.name);
        if (result != nullptr) *result = error == GL_OUT_OF_MEMORY ? RENDER_ERROR_OUT_OF_MEMORY : RENDER_ERROR_FAIL;
        return {};
    }
    const uint32_t id = m_buffers.Add(buffer);
    if (id == 0) m_gl.glDeleteBuffers(1, &buffer.name);
    if (result != nullptr) *result = id == 0 ? RENDER_ERROR_OUT_OF_MEMORY : RENDER_OK;
    return BufferHandle{id};
}

void GLRenderDevice::DestroyBuffer(BufferHandle handle)
{
    GLBuffer* buffer = m_buffers.Get(handle.id);
    if (buffer == nullptr) return;
    if (m_vertexBuffer == handle.id) {
        m_vertexBuffer = 0;
        m_vertexInputDirty = true;
    }
    // Deleting a buffer unmaps it, a persistent one too.
    m_gl.glDeleteBuffers(1, &buffer->name);
    m_buffers.Remove(handle.id);
}

void GLRenderDevice::UpdateBuffer(BufferHandle handle, const void* data, uint32_t size)
{
    GLBuffer* buffer = m_buffers.Get(handle.id);
    if (buffer == nullptr || buffer->mapped || buffer->persistent != nullptr) return;
    if (size > buffer->desc.size) size = buffer->desc.size;
    m_gl.glBindBuffer(buffer->target, buffer->name);
    m_gl.glBufferSubData(buffer->target, 0, size, data);
}

void* GLRenderDevice::MapBuffer(BufferHandle handle, MapMode mode)
{
    GLBuffer* buffer = m_buffers.Get(handle.id);
    if (buffer == nullptr) return nullptr;
    if (buffer->persistent != nullptr) return buffer->persistent;
    if (buffer->mapped || !buffer->desc.dynamic) return nullptr;
    const GLbitfield access =
        GL_MAP_WRITE_BIT | (mode == MapMode::Discard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT);
    m_gl.glBindBuffer(buffer->target, buffer->name);
    void* memory = m_gl.glMapBufferRange(buffer->target, 0, buffer->desc.size, access);
    buffer->mapped = memory != nullptr;
    return memory;
}

void GLRenderDevice::UnmapBuffer(BufferHandle handle)
{
    GLBuffer* buffer = m_buffers.Get(handle.id);
    if (buffer == nullptr || !buffer->mapped) return;
    m_gl.glBindBuffer(buffer->target, buffer->name);
    m_gl.glUnmapBuffer(buffer->target);
    buffer->mapped = false;
}

void* GLRenderDevice::PersistentMemory(BufferHandle handle)
{
    const GLBuffer* buffer = m_buffers.Get(handle.id);
    return buffer != nullptr ? buffer->persistent : nullptr;
}

void GLRenderDevice::SetVertexBuffer(BufferHandle buffer, uint32_t stride, uint32_t offset)
{
    if (buffer.id == m_vertexBuffer && stride == m_vertexStride && offset == m_vertexOffset) return;
    m_vertexBuffer = buffer.id;
    m_vertexStride = stride;
    m_vertexOffset = offset;
    m_vertexInputDirty = true;
}

void GLRenderDevice::SetVertexLayout(const VertexLayout& layout)
{
    m_layout = layout;
    if (m_layout.count > RENDER_MAX_VERTEX_ELEMENTS) m_layout.count = RENDER_MAX_VERTEX_ELEMENTS;
    m_vertexInputDirty = true;
}

void GLRenderDevice::SetConstantBuffer(ShaderStage stage, int32_t slot, BufferHandle handle)
{
    if (slot < 0 || slot >= RENDER_MAX_CONSTANT_SLOTS) return;
    const GLuint binding = static_cast<GLuint>(slot + (stage == ShaderStage::Pixel ? RENDER_MAX_CONSTANT_SLOTS : 0));
    const GLBuffer* buffer = m_buffers.Get(handle.id);
    m_gl.glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer != nullptr ? buffer->name : 0);
}

// GL keeps the attribute pointers with the buffer they were given for, so
// they are given again whenever the buffer, stride, offset or layout change.
void GLRenderDevice::ApplyVertexInput()
{
    if (!m_vertexInputDirty) return;
    m_vertexInputDirty = false;
    const GLBuffer* buffer = m_buffers.Get(m_vertexBuffer);
    uint32_t wanted = 0;
    if (buffer != nullptr) {
        m_gl.glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
        for (int32_t i = 0; i < m_layout.count; ++i) {
            const VertexElement& element = m_layout.elements[i];
            if (element.location >= 32) continue;
            const AttributeFormat format = ToGL(element.format);
            m_gl.glVertexAttribPointer(
                element.location, format.size, format.type, format.normalised, static_cast<GLsizei>(m_vertexStride),
                reinterpret_cast<const void*>(static_cast<uintptr_t>(m_vertexOffset + element.offset)));
            wanted |= 1u << element.location;
        }
    }
    for (uint32_t location = 0; location < 32; ++location) {
        const uint32_t bit = 1u << location;
        if ((wanted & bit) != 0 && (m_enabledAttributes & bit) == 0) m_gl.glEnableVertexAttribArray(location);
        if ((wanted & bit) == 0 && (m_enabledAttributes & bit) != 0) m_gl.glDisableVertexAttribArray(location);
    }
    m_enabledAttributes = wanted;
}

bool GLRenderDevice::PrepareDraw()
{
    GLProgram* program = m_programs.Get(m_program);
    if (program == nullptr) return false;
    MakeBoundStorage();
    ApplyVertexInput();
    if (program->clipAdjust >= 0) {
        const float wanted[4] = {m_onBackBuffer && m_clipDepth == 0 ? 1.0f : -1.0f, m_zScale, m_zBias, 0.0f};
        bool same = true;
        for (int i = 0; i < 4; ++i) same = same && program->clipAdjustSet[i] == wanted[i];
        if (!same) {
            m_gl.glUniform4f(program->clipAdjust, wanted[0], wanted[1], wanted[2], wanted[3]);
            for (int i = 0; i < 4; ++i) program->clipAdjustSet[i] = wanted[i];
        }
    }
    return true;
}

void GLRenderDevice::Draw(Topology topology, uint32_t vertexCount, uint32_t firstVertex)
{
    if (vertexCount == 0) return;
    StandInBeforeWrite(true);
    if (!PrepareDraw()) return;
    DrawInParts(ToGL(topology), VerticesPerPrimitive(topology), firstVertex, vertexCount);
}

// The quads' indices are one static list, 0-1-2 2-3-0 for each quad, read
// from a base vertex; a draw longer than the list goes in several.
void GLRenderDevice::DrawQuads(uint32_t quadCount, uint32_t firstVertex, float fillPixels)
{
    if (quadCount == 0) return;
    StandInBeforeWrite(true);
    if (!PrepareDraw()) return;
    if (m_quadIndices == 0) {
        std::vector<uint16_t> indices(static_cast<size_t>(kQuadIndexQuads) * 6);
        for (uint32_t quad = 0; quad < kQuadIndexQuads; ++quad) {
            static constexpr uint16_t kCorners[6] = {0, 1, 2, 2, 3, 0};
            for (int i = 0; i < 6; ++i)
                indices[quad * 6 + static_cast<uint32_t>(i)] = static_cast<uint16_t>(quad * 4 + kCorners[i]);
        }
        m_gl.glGenBuffers(1, &m_quadIndices);
        // The vertex array keeps the index buffer bound from now on.
        m_gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
        m_gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                          indices.data(), GL_STATIC_DRAW);
    }
    const float perQuad = fillPixels > 0.0f ? fillPixels / static_cast<float>(quadCount) : 0.0f;
    const bool inParts = m_drawPartPixels > 0.0f && !m_onBackBuffer;
    while (quadCount > 0) {
        uint32_t part = quadCount < kQuadIndexQuads ? quadCount : kQuadIndexQuads;
        if (inParts && m_drawPartQuads > 0) {
            const uint32_t left = m_drawPartQuads > m_quadsSinceFlush ? m_drawPartQuads - m_quadsSinceFlush : 1;
            if (left < part) part = left;
        }
        if (inParts && perQuad > 0.0f) {
            // Enough quads to fill the rest of the part, at least one.
            const float room = m_drawPartPixels - m_pixelsSinceFlush;
            const float wanted = room > perQuad ? std::ceil(room / perQuad) : 1.0f;
            if (wanted < static_cast<float>(part)) part = static_cast<uint32_t>(wanted);
        }
        m_gl.glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(part * 6), GL_UNSIGNED_SHORT, nullptr,
                                      static_cast<GLint>(firstVertex));
        firstVertex += part * 4;
        quadCount -= part;
        if (!inParts) continue;
        m_pixelsSinceFlush += static_cast<float>(part) * perQuad;
        ++m_drawsSinceFlush;
        m_quadsSinceFlush += part;
        if (m_pixelsSinceFlush >= m_drawPartPixels || m_drawsSinceFlush >= kDrawsPerPart ||
            (m_drawPartQuads > 0 && m_quadsSinceFlush >= m_drawPartQuads))
            Flush();
    }
}

// A software rasteriser starts rasterising only when the commands are
// flushed, and reading a texture drawn in this frame (as putting the
// application surface on the window does) waits until all of it is done.
// Handed a texture's drawing in parts, its rasteriser threads work on one
// part while this thread sets up the vertices of the next. Lists are cut on
// primitive boundaries; strips go whole. A part also ends after
// kDrawsPerPart draws, whatever their size. The back buffer is left alone: the
// swap already lets the next frame overlap it, and there the extra flushes
// cost more than they give. Quads (DrawQuads) are cut by the pixels they
// fill instead: each flush costs the rasteriser threads a hand-off, which
// only a part with much to fill pays back; a part of quads still ends at a
// quad count, as one part of tens of thousands of small quads makes the
// rasteriser's own bins grow and waits on them.
void GLRenderDevice::DrawInParts(GLenum mode, uint32_t verticesPerPrimitive, uint32_t first, uint32_t count)
{
    if (m_drawPartVertices == 0 || verticesPerPrimitive == 0 || m_onBackBuffer) {
        m_gl.glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
        return;
    }
    while (count > 0) {
        const uint32_t room = m_drawPartVertices > m_verticesSinceFlush ? m_drawPartVertices - m_verticesSinceFlush : 0;
        uint32_t part = count;
        if (part > room) {
            part = room - room % verticesPerPrimitive;
            if (part == 0) part = verticesPerPrimitive < count ? verticesPerPrimitive : count;
        }
        m_gl.glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(part));
        first += part;
        count -= part;
        m_verticesSinceFlush += part;
        ++m_drawsSinceFlush;
        if (m_verticesSinceFlush >= m_drawPartVertices || m_drawsSinceFlush >= kDrawsPerPart) Flush();
    }
}

void GLRenderDevice::Flush()
{
    m_gl.glFlush();
    m_verticesSinceFlush = 0;
    m_drawsSinceFlush = 0;
    m_pixelsSinceFlush = 0.0f;
    m_quadsSinceFlush = 0;
}

void GLRenderDevice::SetDrawParts(uint32_t vertices, float pixels, uint32_t quads)
{
    m_drawPartVertices = vertices;
    m_drawPartPixels = pixels;
    m_drawPartQuads = quads;
    m_quadsSinceFlush = 0;
    m_verticesSinceFlush = 0;
    m_drawsSinceFlush = 0;
    m_pixelsSinceFlush = 0.0f;
}
