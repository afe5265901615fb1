// Particles drawn with a sprite frame through the batcher, and written into
// buffers field by field.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "runner/buffers/buffer.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/physics/physics_particles.h"
#include "runner/physics/physics_world.h"

namespace {

// Quads a batch: the batcher's largest request rounded down to whole quads.
constexpr int32_t kQuadsPerBatch = (BATCHER_MAX_VERTS / 6);

bool Matches(const PhysicsParticleSystem& system, size_t i, uint32_t typeMask, int32_t category)
{
    const uint32_t flags = system.m_flags[i];
    // A particle with no flags passes whatever the mask, even 0. Otherwise one shared bit is
    // enough: flags 2 pass mask 6 but not mask 4. Category 0 accepts every category.
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || system.m_category[i] == category);
}

uint32_t AlphaByte(float alpha)
{
    const float scaled = alpha * 255.0f;
    // NaN is the one value unequal to itself and becomes 0. The clamp must come before the cast,
    // since converting an out-of-range float to an integer is undefined; the cast then truncates,
    // so 0.5 gives 127.
    const float a = scaled == scaled ? std::clamp(scaled, 0.0f, 255.0f) : 0.0f;
    return static_cast<uint32_t>(a);
}

struct Frame {
    Texture* texture = nullptr;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    float w = 1.0f, h = 1.0f;
};

// False means there is nothing to draw with, and both callers then return before asking the
// batcher for vertices.
bool FrameOf(const TexturePageEntry* entry, Frame* frame)
{
    if (entry == nullptr) return false;
    TexturePage* page = GR_Texture_Get(entry->texture);
    if (page == nullptr || page->texture == nullptr) return false;
    frame->texture = page->texture;
    frame->u0 = entry->x * page->texelWidth;
    frame->v0 = entry->y * page->texelHeight;
    // Page texels become texture coordinates: x 64 and w 32 on a page with texelWidth 1/256 give
    // u0 0.25 and u1 0.375.
    frame->u1 = (entry->x + entry->w) * page->texelWidth;
    frame->v1 = (entry->y + entry->h) * page->texelHeight;
    // The quad's size comes from the crop size, not from w and h, so the image is stretched where
    // they differ. A crop size of 0 counts as 1.
    frame->w = entry->cropWidth != 0 ? entry->cropWidth : 1.0f;
    frame->h = entry->cropHeight != 0 ? entry->cropHeight : 1.0f;
    return true;
}

// Six vertices of a quad given its corners in order round it.
void PutQuad(VertexTextured* v, const Frame& f, const float (&x)[4], const float (&y)[4], float z, uint32_t colour)
{
    // Corners run left-top, right-top, right-bottom, left-bottom; the callers' x and y arrays must
    // keep the same order or the image is twisted.
    const float u[4] = {f.u0, f.u1, f.u1, f.u0};
    const float t[4] = {f.v0, f.v0, f.v1, f.v1};
    // Two triangles, 0-1-2 and 2-3-0, sharing the diagonal between corners 0 and 2.
    constexpr int kCorners[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) {
        const int c = kCorners[k];
        v[k] = VertexTextured{u[c], t[c], colour, x[c], y[c], z};
    }
}

// Hands each matching particle's quad to put, in batches of whole quads.
template <typename Put>
void DrawMatching(const PhysicsParticleSystem& system, uint32_t typeMask, int32_t category, const Frame& frame,
                  Put&& put)
{
    const size_t n = system.m_flags.size();
    int32_t remaining = 0;
    // Counted first because each request to the batcher must state its exact number of vertices.
    for (size_t i = 0; i < n; ++i)
        if (Matches(system, i, typeMask, category)) ++remaining;
    // Declared outside the batches, so each one goes on from the particle where the last stopped.
    size_t i = 0;
    while (remaining > 0) {
        const int32_t quads = std::min(remaining, kQuadsPerBatch);
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, frame.texture, VERTEX_FORMAT_TEXTURED, quads * 6));
        // There is no bound on i: the loop ends only because the count above used the same test.
        // So put must not change flags, categories or the number of particles.
        for (int32_t q = 0; q < quads; ++i) {
            if (!Matches(system, i, typeMask, category)) continue;
            put(v + 6 * q, i);
            ++q;
        }
        remaining -= quads;
    }
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, const TexturePageEntry* entry, float xOrigin,
                                  float yOrigin, float depth) const
{
    Frame frame;
    if (!FrameOf(entry, &frame)) return;
    const PhysicsParticleSystem& system = m_particles->system;
    // The same shift for every particle: an entry offset of 3 and an origin of 8 start the quad 5
    // pixels left of the particle.
    const float ox = entry->xOffset - xOrigin;
    const float oy = entry->yOffset - yOrigin;
    const float s = m_metresPerPixel;
    DrawMatching(system, typeMask, category, frame, [&](VertexTextured* v, size_t i) {
        // Positions are in metres and s is metres per pixel, so dividing gives pixels: 2 m at 0.1
        // is 20.
        const float px = system.m_x[i] / s;
        const float py = system.m_y[i] / s;
        const float left = px + ox, right = px + frame.w + ox;
        const float top = py + oy, bottom = py + frame.h + oy;
        // Stored as 0xAABBGGRR bytes already, the vertex colour's own order.
        PutQuad(v, frame, {left, right, right, left}, {top, top, bottom, bottom}, depth, system.m_colour[i]);
    });
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, const TexturePageEntry* entry, float xOrigin,
                                     float yOrigin, float depth, float xscale, float yscale, float angle,
                                     int32_t colour, float alpha) const
{
    Frame frame;
    if (!FrameOf(entry, &frame)) return;
    const PhysicsParticleSystem& system = m_particles->system;
    // One tint replaces the particles' own colours: the low 24 bits come from colour, the top byte
    // from alpha.
    const uint32_t tint = (static_cast<uint32_t>(colour) & 0xFFFFFFu) | (AlphaByte(alpha) << 24);
    // Edges relative to the particle, scaled about the origin. With origin 8, offset 3, scale 2
    // and width 16, left is -10 and right 22. A negative scale swaps the sides and mirrors the
    // image.
    const float left = -(xOrigin - entry->xOffset) * xscale;
    const float right = left + frame.w * xscale;
    const float top = -(yOrigin - entry->yOffset) * yscale;
    const float bottom = top + frame.h * yscale;
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    // The angle is in radians; below this threshold the corners are only shifted.
    const bool rotated = std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float s = m_metresPerPixel;
    DrawMatching(system, typeMask, category, frame, [&](VertexTextured* v, size_t i) {
        const float px = system.m_x[i] / s;
        const float py = system.m_y[i] / s;
        float x[4], y[4];
        for (int k = 0; k < 4; ++k) {
            // A positive angle turns towards smaller y: at a quarter turn the corner (10, 0) lands
            // at (0, -10) from the particle.
            x[k] = rotated ? px + dx[k] * c + dy[k] * sn : px + dx[k];
            y[k] = rotated ? py - dx[k] * sn + dy[k] * c : py + dy[k];
        }
        PutQuad(v, frame, x, y, depth, tint);
    });
}

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t mask, int32_t first, int32_t last) const
{
    const PhysicsParticleSystem& system = m_particles->system;
    const int32_t count = system.Count();
    // The range is first up to but not including last, so with 10 particles 0 and 10 write them
    // all. An equal pair writes nothing, and a bad range is ignored whole.
    if (buffer == nullptr || first < 0 || first >= count || last < first || last > count) return;
    // Kept so that the buffer ends up back where it was, ready for reading what was written.
    const int32_t position = buffer->Position();
    const float s = m_metresPerPixel;
    RValue value{};
    const auto put = [&](int32_t type, double number) {
        RValue_AssignReal(&value, number);
        buffer->Write(type, &value);
    };
    for (auto i = static_cast<size_t>(first); i < static_cast<size_t>(last); ++i) {
        // Fields follow the order of the mask bits, with no gap for those left out: mask 0x3
        // writes a U32 and two F32 for each particle, 12 bytes of data.
        if ((mask & 0x1) != 0) put(BUFFER_U32, system.m_flags[i]);
        if ((mask & 0x2) != 0) {
            put(BUFFER_F32, system.m_x[i] / s);
            put(BUFFER_F32, system.m_y[i] / s);
        }
        if ((mask & 0x4) != 0) {
            // Velocities are scaled like positions, giving pixels per second.
            put(BUFFER_F32, system.m_vx[i] / s);
            put(BUFFER_F32, system.m_vy[i] / s);
        }
        if ((mask & 0x8) != 0) {
            const uint32_t c = system.m_colour[i];
            const uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu, a = c >> 24;
            // Red and blue change places on the way out: a stored 0xFF112233 is written as
            // 0xFF332211.
            put(BUFFER_U32, (a << 24) | (r << 16) | (g << 8) | b);
        }
        if ((mask & 0x10) != 0) put(BUFFER_S32, system.m_category[i]);
    }
    buffer->Seek(0, position);
}
