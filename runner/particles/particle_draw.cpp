// Particle drawing.
#include "runner/particles/particle_draw.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/particles/particle_wiggle.h"
#include "runner/room/layer.h"
#include "runner/room/room_draw.h"
#include "runner/skeleton/skeleton_data.h"

ParticleDrawHooks g_ParticleDrawHooks;

namespace {

constexpr int32_t kPartBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
constexpr float kPartDegToRad = 0.017453292f;

// The frames an animated stretched particle runs through over its life: a
// skeleton sprite's count is endless, so its first animation's duration.
float DrawSpriteImageSpan(const CSprite* sprite)
{
    if (sprite->kind != SPRITE_KIND_SKELETON) return static_cast<float>(sprite->frameCount);
    const SkelSkeletonData* data = sprite->skeleton != nullptr ? sprite->skeleton->data : nullptr;
    if (data == nullptr || data->animations.empty()) return 0.0f;
    return data->animations.front()->duration;
}

void DrawAdvanceImage(CParticle* p, const CParticleType& type, const CSprite* sprite)
{
    if (!type.animate) return;
    if (type.stretch) {
        p->image = static_cast<float>(p->age) * DrawSpriteImageSpan(sprite) / static_cast<float>(p->lifetime) +
                   static_cast<float>(p->frame);
    } else if (sprite->kind == SPRITE_KIND_SKELETON) {
        const double fps = GameClock_GetFPS(&g_GameClock);
        if (fps > 0.0) p->image += static_cast<float>(1.0 / fps);
    } else {
        p->image += 1.0f;
    }
}

void DrawDrawShapeQuad(Texture* texture, float x, float y, float xscale, float yscale, float angle,
                       const uint32_t colours[4])
{
    // A quad of four vertices, as sprites are drawn: a third fewer vertices
    // than two separate triangles, and the device hands a batch with much to
    // fill on in parts by the area given.
    const float hw = 32.0f * xscale, hh = 32.0f * yscale;
    auto* v = static_cast<VertexTextured*>(
        Graphics::AllocQuads(texture, VERTEX_FORMAT_TEXTURED, 1, std::fabs(4.0f * hw * hh)));
    if (v == nullptr) return;
    Particle_BuildQuad(v, std::trunc(x), std::trunc(y), hw, hh, angle, colours, g_GR_Depth);
}

}  // namespace

float Particle_Wiggle(int32_t phase)
{
    int32_t m = phase % 16;
    if (m < 0) m += 16;
    return kParticleWiggle<16>.values[m];
}

uint32_t Particle_MultiplyColour(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (ca * cb / 255u) << shift;
    }
    return out;
}

void Particle_BuildQuad(VertexTextured out[4], float cx, float cy, float hw, float hh, float angle,
                        const uint32_t colours[4], float z)
{
    // Corners top-left, top-right, bottom-right, bottom-left.
    if (!(std::fabs(angle) >= 0.0001f)) {
        // Unturned, as most are (and a NaN angle): the corners straight from
        // the extents (cx + -hw is cx - hw to the bit).
        const float left = cx - hw, right = cx + hw, top = cy - hh, bottom = cy + hh;
        out[0] = {0.0f, 0.0f, colours[0], left, top, z};
        out[1] = {1.0f, 0.0f, colours[1], right, top, z};
        out[2] = {1.0f, 1.0f, colours[2], right, bottom, z};
        out[3] = {0.0f, 1.0f, colours[3], left, bottom, z};
        return;
    }
    const float dx[4] = {-hw, hw, hw, -hw};
    const float dy[4] = {-hh, -hh, hh, hh};
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {0, 0, 1, 1};
    const float t = angle * kPartDegToRad;
    const float c = std::cos(t), s = std::sin(t);
    for (int32_t i = 0; i < 4; ++i) {
        const float x = cx + c * dx[i] + s * dy[i];
        const float y = cy - s * dx[i] + c * dy[i];
        out[i] = {u[i], v[i], colours[i], x, y, z};
    }
}

void ParticleSystem_Draw(int32_t index, uint32_t tint, float alpha)
{
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    float saved[16];
    if (s->globalSpace) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Graphics::GetMatrix(MATRIX_WORLD, saved);
        Graphics::SetMatrix(MATRIX_WORLD, kIdentity);
        GR_MarkViewDirty();
    }
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        const CParticleEmitter* e = s->emitters[i];
        if (e == nullptr || !e->enabled) continue;
        const auto slot = static_cast<int32_t>(i);
        if (s->oldToNew)
            ParticleEmitter_DrawParticles(index, slot, 0, e->count, 1, tint, alpha);
        else
            ParticleEmitter_DrawParticles(index, slot, e->count - 1, -1, -1, tint, alpha);
    }
    if (s->globalSpace) {
        Graphics::SetMatrix(MATRIX_WORLD, saved);
        GR_MarkViewDirty();
    }
}

namespace {

// What drawing a particle of one type takes, looked up once for a run of
// particles of that type (nothing a draw does changes types, sprites or the
// shape textures).
struct DrawRun {
    enum Action { kDraw, kSkip, kStop };
    int32_t typeIndex = -1;
    bool looked = false;
    Action action = kSkip;
    const CParticleType* type = nullptr;
    const CSprite* sprite = nullptr;
    const EmbeddedImage* replacement = nullptr;
    Texture* texture = nullptr;
};

void DrawRun_Look(DrawRun& run, int32_t typeIndex)
{
    run = DrawRun{};
    run.typeIndex = typeIndex;
    run.looked = true;
    run.type = ParticleType_Get(typeIndex);
    if (run.type == nullptr) return;
    run.sprite = Sprite_Exists(run.type->sprite) ? Sprite_Get(run.type->sprite) : nullptr;
    if (run.sprite == nullptr) {
        if (run.type->shape < 0 || run.type->shape >= kParticleShapeCount) {
            run.action = DrawRun::kStop;
            return;
        }
        run.replacement = Particle_GetShapeReplacement(run.type->shape);
        if (run.replacement == nullptr || run.replacement->entry == nullptr) {
            run.replacement = nullptr;
            run.texture = Particle_GetShapeTexture(run.type->shape);
            if (run.texture == nullptr) return;
        }
    } else if (run.sprite->frameCount < 1) {
        run.action = DrawRun::kStop;
        return;
    }
    run.action = DrawRun::kDraw;
}

}  // namespace

void ParticleEmitter_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t last, int32_t step,
                                   uint32_t tint, float alpha)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (s == nullptr || e == nullptr || step == 0) return;
    const float ox = s->globalSpace ? 0.0f : s->xorigin;
    const float oy = s->globalSpace ? 0.0f : s->yorigin;
    uint32_t savedBlend[4];
    for (int32_t k = 0; k < 4; ++k) savedBlend[k] = g_RenderStateManager.GetRenderState(kPartBlendStates[k]);
    bool additive = false;
    DrawRun run;
    // Neighbours mostly share a colour (born in one step, blended alike), so
    // the tinted colour is worked out again only when the particle's changes.
    uint32_t lastColour = 0;
    uint32_t colour = Particle_MultiplyColour(s->colour, Particle_MultiplyColour(lastColour, tint));
    bool quadColoursSet = false;
    uint32_t quadColour = 0, quadAlpha = 0;
    uint32_t quadColours[4] = {};
    for (int32_t i = first; i != last; i += step) {
        if (i < 0 || i >= e->count) break;
        CParticle* p = &e->particles[static_cast<size_t>(i)];
        // A particle that has no life left ends the emitter's drawing until
        // the next update removes it.
        if (p->lifetime < 1) break;
        if (!run.looked || p->type != run.typeIndex) DrawRun_Look(run, p->type);
        if (run.action == DrawRun::kStop) break;
        if (run.action == DrawRun::kSkip) continue;
        const CParticleType* type = run.type;
        if (run.sprite != nullptr) DrawAdvanceImage(p, *type, run.sprite);
        float angle = p->angle + (type->ang_relative ? p->direction : 0.0f);
        angle += Particle_Wiggle(p->age + 2 * p->seed) * type->ang_wiggle;
        const float ws = Particle_Wiggle(p->age + p->seed);
        const float xs = (p->xsize + ws * type->size_xwiggle) * type->xscale;
        const float ys = (p->ysize + ws * type->size_ywiggle) * type->yscale;
        if (type->additive && !additive) {
            GR_SetBlendMode(1);
            additive = true;
        } else if (!type->additive && additive) {
            for (int32_t k = 0; k < 4; ++k) g_RenderStateManager.SetRenderState(kPartBlendStates[k], savedBlend[k]);
            additive = false;
        }
        if (p->colour != lastColour) {
            lastColour = p->colour;
            colour = Particle_MultiplyColour(s->colour, Particle_MultiplyColour(lastColour, tint));
        }
        const float a = s->alpha * p->alpha * alpha;
        const float x = ox + p->x, y = oy + p->y;
        if (run.sprite != nullptr) {
            if (g_ParticleDrawHooks.drawSprite != nullptr)
                g_ParticleDrawHooks.drawSprite(run.sprite, p->image, x, y, xs, ys, angle, colour, a);
            quadColoursSet = false;
        } else if (run.replacement != nullptr) {
            GR_TPE_Draw(run.replacement->entry, 32.0f, 32.0f, x, y, xs, ys, angle * kPartDegToRad, colour, a);
            quadColoursSet = false;
        } else {
            // The corner colours are those of the last quad when its colour
            // and alpha were the same: asked again with the same two, the
            // draw state hands back the same words and keeps its own cache as
            // it was. Other draws in between may move that cache, so they
            // end the run.
            if (!quadColoursSet || colour != quadColour || std::bit_cast<uint32_t>(a) != quadAlpha) {
                const uint32_t* corners = GR_GetQuadColours(colour, a);
                for (int32_t k = 0; k < 4; ++k) quadColours[k] = corners[k];
                quadColour = colour;
                quadAlpha = std::bit_cast<uint32_t>(a);
                quadColoursSet = true;
            }
            DrawDrawShapeQuad(run.texture, x, y, xs, ys, angle, quadColours);
        }
    }
    if (additive)
        for (int32_t k = 0; k < 4; ++k) g_RenderStateManager.SetRenderState(kPartBlendStates[k], savedBlend[k]);
}

void Particle_DrawLayerElement(CLayerParticleElement* element)
{
    const CParticleSystem* s = ParticleSystem_Get(element->systemIndex);
    if (s == nullptr || !s->automaticDraw) return;
    // T(-sx, -sy) S(xscale, yscale) R(system angle + element angle) T(sx + x, sy + y) in row vectors: the
    // particles scale and turn about the system's position, which the element then moves.
    const float turn = (s->angle + element->angle) * kPartDegToRad;
    const float c = std::cos(turn), sn = std::sin(turn);
    const float xs = element->xscale, ys = element->yscale;
    const float sx = s->xorigin, sy = s->yorigin;
    const float tx = sx + element->x - sx * xs * c - sy * ys * sn;
    const float ty = sy + element->y + sx * xs * sn - sy * ys * c;
    const float matrix[16] = {xs * c, -xs * sn, 0, 0, ys * sn, ys * c, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    ParticleSystem_SetMatrix(element->systemIndex, matrix);
    float saved[16];
    Graphics::GetMatrix(MATRIX_WORLD, saved);
    float world[16];
    Matrix_Multiply(world, matrix, saved);
    Graphics::SetMatrix(MATRIX_WORLD, world);
    ParticleSystem_Draw(element->systemIndex, element->blend & 0xFFFFFFu, element->alpha);
    Graphics::SetMatrix(MATRIX_WORLD, saved);
}
