// The engine effects.
#include "runner/particles/particle_effects.h"

#include <cmath>
#include <cstdint>

#include "runner/core/frame_timing.h"
#include "runner/core/random.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_particles.h"
#include "runner/particles/particle_structs.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"

namespace {

// Turns an effect kind, size and colour into particles by rewriting the settings of shared
// particle types and then emitting from them. Effect_Create is the way in: it makes the two engine
// systems and the type table when missing, maps the size to 0..2, picks a type slot and hands over
// to the helper for that kind. Speeds and growth per step are multiplied by the factor k and
// lifetimes divided by it, so effects last about as long in real time at higher frame rates. The
// stored indexes must be forgotten whenever the tables they point into are reset.
int32_t s_fxBelow = -1;
int32_t s_fxAbove = -1;
// While this is false the numbers in s_fxTypes are stale or still zero and must not be used;
// Effect_InitSystems refills the table first.
bool s_fxTypesMade = false;
// 35 slots: six for kind 0, three for each of kinds 1 to 9, and one each for kinds 10 and 11 (6 +
// 27 + 2).
int32_t s_fxTypes[kEffectTypeCount] = {};

// First type slot of each kind; kind 0 has two types a size.
constexpr int32_t kPartFirstSlot[kEffectKindCount] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};

// Hands back the same index while the system lives and makes a new one otherwise, so callers must
// store the result. A failed creation is returned as its negative index and gets no depth.
int32_t FxEnsureSystem(int32_t system, float depth)
{
    if (ParticleSystem_Exists(system)) return system;
    system = ParticleSystem_CreateOnLayer(-1, true);
    if (system >= 0) ParticleSystem_SetDepth(system, depth);
    return system;
}

// a / k in single precision, rounded to the nearest whole number, ties to even.
int32_t FxSteps(float a, float k) { return Real_TruncateToInt32(std::nearbyint(a / k)); }

// Life is counted in steps, so it is divided by k: at 60 frames a second k is 0.5 and a life of
// 10..15 becomes 20..30 steps.
void FxLife(int32_t t, float lo, float hi, float k) { ParticleType_SetLife(t, FxSteps(lo, k), FxSteps(hi, k)); }
void FxSize(int32_t t, float lo, float hi, float incr) { ParticleType_SetSize(t, lo, hi, incr, 0.0f); }
void FxAnyOrientation(int32_t t) { ParticleType_SetOrientation(t, 0.0f, 360.0f, 0.0f, 0.0f, false); }
void FxAnyDirection(int32_t t) { ParticleType_SetDirection(t, 0.0f, 360.0f, 0.0f, 0.0f); }

void FxEmit(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t count)
{
    ParticleSystem_CreateParticlesColour(system, x, y, type, colour, count);
}

// Kinds 4 and 5: the particles one by one about the point.
void FxEmitScattered(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t count, int32_t d)
{
    for (int32_t i = 0; i < count; ++i) {
        // The vertical offset is drawn before the horizontal one. Swapping the two lines would
        // move the particles of a seeded game.
        const auto dy = static_cast<float>(Random_IRandom(2 * d));
        const auto dx = static_cast<float>(Random_IRandom(2 * d));
        FxEmit(system, x - static_cast<float>(d) + dx, y - static_cast<float>(d) + dy, type, colour, 1);
    }
}

void FxExplosion(int32_t system, int32_t size, float x, float y, uint32_t colour, float k)
{
    const float sizes[3] = {0.1f, 0.3f, 0.4f};
    const float incr1[3] = {0.05f, 0.1f, 0.2f}, incr2[3] = {0.1f, 0.2f, 0.4f};
    const float speed[3] = {2.0f, 4.0f, 7.0f}, speedIncr[3] = {-0.1f, -0.18f, -0.2f};
    const float lifeLo[3] = {10, 12, 15}, lifeHi[3] = {15, 17, 20};
    // Kind 0 keeps its two types of a size side by side, so large (2) uses slots 4 and 5. The slot
    // Effect_Create picks does not fit this layout and is not passed in.
    const int32_t first = s_fxTypes[size * 2], second = s_fxTypes[size * 2 + 1];
    ParticleType_SetShape(first, 10);
    FxSize(first, sizes[size], sizes[size], incr1[size] * k);
    FxAnyOrientation(first);
    FxAnyDirection(first);
    ParticleType_SetSpeed(first, speed[size] * k, speed[size] * k, speedIncr[size] * k, 0.0f);
    ParticleType_SetAlpha2(first, 0.6f, 0.0f);
    FxLife(first, lifeLo[size], lifeHi[size], k);
    // The second type grows twice as fast as the first. It is given no speed here, and its one
    // particle is emitted in colour 0, black, whatever colour was asked for.
    ParticleType_SetShape(second, 10);
    FxSize(second, sizes[size], sizes[size], incr2[size] * k);
    FxAnyOrientation(second);
    ParticleType_SetAlpha2(second, 0.8f, 0.0f);
    FxLife(second, lifeHi[size], lifeHi[size], k);
    FxEmit(system, x, y, first, colour, 20);
    FxEmit(system, x, y, second, 0, 1);
}

void FxRing(int32_t system, int32_t t, int32_t size, bool ellipse, float x, float y, uint32_t colour, float k)
{
    const float incrRing[3] = {0.15f, 0.25f, 0.4f}, incrEllipse[3] = {0.2f, 0.35f, 0.6f};
    const float lifeLo[3] = {10, 13, 18}, lifeHi[3] = {12, 15, 20};
    ParticleType_SetShape(t, 6);
    FxSize(t, 0.0f, 0.0f, (ellipse ? incrEllipse : incrRing)[size] * k);
    // Rings and ellipses have slots of their own, so this flattening never carries over to a ring.
    if (ellipse) ParticleType_SetScale(t, 1.0f, 0.5f);
    ParticleType_SetAlpha2(t, 1.0f, 0.0f);
    FxLife(t, lifeLo[size], lifeHi[size], k);
    FxEmit(system, x, y, t, colour, 1);
}

void FxFirework(int32_t system, int32_t size, float x, float y, uint32_t colour, float k)
{
    // Every size uses slot 12 + 1 = 13; the size only changes the settings written to it and the
    // number of particles.
    const int32_t t = s_fxTypes[kPartFirstSlot[3] + 1];
    const float speedHi[3] = {3, 6, 8}, lifeLo[3] = {15, 20, 30}, lifeHi[3] = {25, 30, 40};
    const float gravity[3] = {0.1f, 0.15f, 0.17f};
    const int32_t counts[3] = {75, 150, 250};
    ParticleType_SetShape(t, 8);
    FxSize(t, 0.1f, 0.2f, 0.0f);
    ParticleType_SetSpeed(t, 0.5f * k, speedHi[size] * k, 0.0f, 0.0f);
    FxAnyDirection(t);
    ParticleType_SetAlpha2(t, 1.0f, 0.4f);
    FxLife(t, lifeLo[size], lifeHi[size], k);
    ParticleType_SetGravity(t, gravity[size] * k, 270.0f);
    FxEmit(system, x, y, t, colour, counts[size]);
}

// Kinds 4 (smoke) and 5 (smoke up).
void FxSmoke(int32_t system, int32_t t, int32_t size, bool rising, float x, float y, uint32_t colour, float k)
{
    const float lo[3] = {0.2f, 0.4f, 0.4f}, hi[3] = {0.4f, 0.7f, 1.0f}, life[3] = {25, 30, 50};
    const float speedLo[3] = {3, 5, 6}, speedHi[3] = {4, 6, 7};
    const int32_t counts[3] = {6, 11, 16}, spread[3] = {5, 15, 30};
    ParticleType_SetShape(t, 10);
    FxSize(t, lo[size], hi[size], -0.01f * k);
    ParticleType_SetAlpha2(t, 0.4f, 0.0f);
    FxLife(t, life[size], life[size], k);
    // Only kind 5 is given a speed, straight up. Kind 4 has separate slots, so it cannot pick up
    // that motion from an earlier call.
    if (rising) {
        ParticleType_SetSpeed(t, speedLo[size] * k, speedHi[size] * k, 0.0f, 0.0f);
        ParticleType_SetDirection(t, 90.0f, 90.0f, 0.0f, 0.0f);
    }
    FxEmitScattered(system, x, y, t, colour, counts[size], spread[size]);
}

// Kinds 6 (star), 7 (spark) and 8 (flare).
void FxGlint(int32_t system, int32_t t, int32_t kind, int32_t size, float x, float y, uint32_t colour, float k)
{
    const int32_t shapes[3] = {4, 9, 8};
    // Growth is negative and matched to life: the medium size loses 0.03 a step for 25 steps,
    // which takes 0.75 down to 0. Scaling by k keeps this, as one factor cancels the other.
    const float sizes[3] = {0.4f, 0.75f, 1.2f}, incr[3] = {-0.02f, -0.03f, -0.04f}, life[3] = {20, 25, 30};
    // The kind must be 6..8 here, or the index leaves the table.
    ParticleType_SetShape(t, shapes[kind - 6]);
    // The small star's range runs backwards: 0.4 down to 0.3.
    FxSize(t, sizes[size], kind == 6 && size == 0 ? 0.3f : sizes[size], incr[size] * k);
    FxAnyOrientation(t);
    FxLife(t, life[size], life[size], k);
    FxEmit(system, x, y, t, colour, 1);
}

void FxCloud(int32_t system, int32_t t, int32_t size, float x, float y, uint32_t colour, float k)
{
    const float sizes[3] = {2, 4, 8};
    ParticleType_SetShape(t, 10);
    FxSize(t, sizes[size], sizes[size], 0.0f);
    ParticleType_SetScale(t, 1.0f, 0.5f);
    // Fades in from nothing to 0.3 and out again, so a cloud neither appears nor vanishes
    // abruptly.
    ParticleType_SetAlpha3(t, 0.0f, 0.3f, 0.0f);
    FxLife(t, 100, 100, k);
    FxEmit(system, x, y, t, colour, 1);
}

// Takes no position: the drops are spread along the top of the current room, and without a room
// nothing is emitted. All sizes share one type and differ only in count.
void FxRain(int32_t system, int32_t size, uint32_t colour, float k)
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    const int32_t t = s_fxTypes[kPartFirstSlot[10]];
    const int32_t counts[3] = {2, 5, 9};
    ParticleType_SetShape(t, 3);
    FxSize(t, 0.2f, 0.3f, 0.0f);
    ParticleType_SetOrientation(t, 0.0f, 0.0f, 0.0f, 0.0f, true);
    ParticleType_SetSpeed(t, 7.0f * k, 7.0f * k, 0.0f, 0.0f);
    ParticleType_SetDirection(t, 260.0f, 260.0f, 0.0f, 0.0f);
    ParticleType_SetAlpha1(t, 0.4f);
    // Long enough to cross the room: a height of 768 gives 154 steps at k = 1, and at 7 pixels a
    // step that is 1078 pixels of travel.
    const int32_t life = FxSteps(static_cast<float>(room->m_height) * 0.2f, k);
    ParticleType_SetLife(t, life, life);
    for (int32_t i = 0; i < counts[size]; ++i) {
        const double r = Random_Real(1.0);
        // Direction 260 leans to the left, so starts reach a fifth of the width past the right
        // edge; otherwise the lower right of the room would stay dry.
        const auto px = static_cast<float>(room->m_width * r * 1.2);
        // Between 30 and 10 pixels above the room, so drops do not pop up in view.
        const auto py = static_cast<float>(Random_Real(20.0) - 30.0);
        FxEmit(system, px, py, t, colour, 1);
    }
}

void FxSnow(int32_t system, int32_t size, uint32_t colour, float k)
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    const int32_t t = s_fxTypes[kPartFirstSlot[11]];
    const int32_t counts[3] = {1, 3, 7};
    ParticleType_SetShape(t, 13);
    FxSize(t, 0.1f, 0.25f, 0.0f);
    ParticleType_SetAlpha1(t, 0.6f);
    FxAnyOrientation(t);
    ParticleType_SetSpeed(t, 2.5f * k, 3.0f * k, 0.0f, 0.0f);
    ParticleType_SetDirection(t, 240.0f, 300.0f, 0.0f, 20.0f);
    const int32_t lo = FxSteps(static_cast<float>(room->m_height) * 0.5f, k);
    // The same sum as lo but in double precision. Both give 384 for a height of 768 at k = 1; near
    // a tie the two may round one step apart.
    const auto hi = Real_TruncateToInt32(std::nearbyint(room->m_height * 0.5 / static_cast<double>(k)));
    ParticleType_SetLife(t, lo, hi);
    for (int32_t i = 0; i < counts[size]; ++i) {
        const double r = Random_Real(1.0);
        // Flakes drift both ways, so the starting band overhangs both sides: a width of 1000 gives
        // -60 to 1140.
        const auto px = static_cast<float>(room->m_width * r * 1.2 - 60.0);
        const auto py = static_cast<float>(Random_Real(20.0) - 30.0);
        FxEmit(system, px, py, t, colour, 1);
    }
}

}  // namespace

void Effect_InitSystems()
{
    // The systems are checked on every call, as one may have been destroyed since; the types are
    // made once and guarded only by the flag.
    s_fxBelow = FxEnsureSystem(s_fxBelow, kEffectDepthBelow);
    s_fxAbove = FxEnsureSystem(s_fxAbove, kEffectDepthAbove);
    if (s_fxTypesMade) return;
    for (int32_t& type : s_fxTypes) type = ParticleType_Create();
    s_fxTypesMade = true;
}

void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Runs before the kind is checked, so even an unknown kind leaves the systems and types made.
    Effect_InitSystems();
    if (kind < 0 || kind >= kEffectKindCount) return;
    // Sizes such as -1 or 7 become 1, which keeps the three-entry tables of the helpers in range.
    const int32_t s = size == 0 ? 0 : (size == 2 ? 2 : 1);
    const float k = Effect_SpeedFactor();
    // Kind 7 at size 2 gives 24 + 2 = 26. Kinds 10 and 11 have a single slot, and adding the size
    // to 34 could run past the table's end.
    const int32_t t = s_fxTypes[kPartFirstSlot[kind] + (kind >= 10 ? 0 : s)];
    switch (kind) {
    case 0: FxExplosion(system, s, x, y, colour, k); break;
    case 1: FxRing(system, t, s, false, x, y, colour, k); break;
    case 2: FxRing(system, t, s, true, x, y, colour, k); break;
    case 3: FxFirework(system, s, x, y, colour, k); break;
    case 4: FxSmoke(system, t, s, false, x, y, colour, k); break;
    case 5: FxSmoke(system, t, s, true, x, y, colour, k); break;
    case 6:
    case 7:
    case 8: FxGlint(system, t, kind, s, x, y, colour, k); break;
    case 9: FxCloud(system, t, s, x, y, colour, k); break;
    case 10: FxRain(system, s, colour, k); break;
    default: FxSnow(system, s, colour, k); break;
    }
}

void Effect_Clear()
{
    if (ParticleSystem_Exists(s_fxBelow)) ParticleEmitter_ClearParticles(s_fxBelow);
    if (ParticleSystem_Exists(s_fxAbove)) ParticleEmitter_ClearParticles(s_fxAbove);
}

float Effect_SpeedFactor()
{
    const int32_t g = GameClock_GetWholeFPS(&g_GameClock);
    const int32_t m = g_RealFrameRate;
    // Leaves effects unscaled at ordinary speeds, and also keeps a zero rate out of the divisions
    // below.
    if (g < 31 || m < 31) return 1.0f;
    // When the game falls well short of its target, the rate really reached counts: target 120 and
    // real 60 give 0.5, not 0.25. Target 60 and real 55 still use the target.
    if (static_cast<float>(g) / static_cast<float>(m) >= 1.2f) return 30.0f / static_cast<float>(m);
    return 30.0f / static_cast<float>(g);
}

int32_t Effect_SystemBelow() { return s_fxBelow; }
int32_t Effect_SystemAbove() { return s_fxAbove; }

int32_t Effect_LayerSystem(CLayer* layer)
{
    const CParticleSystem* own = ParticleSystem_Get(layer->effectSystem);
    // The index alone is not proof, since it may by now name a different system; the element id
    // must match as well. The layer must not be null.
    if (own != nullptr && own->elementId == layer->effectSystemElement) return layer->effectSystem;
    layer->effectSystem = ParticleSystem_CreateOnLayer(layer->id, false);
    const CParticleSystem* made = ParticleSystem_Get(layer->effectSystem);
    // After a failed creation both fields hold no valid system, so the next call tries again.
    layer->effectSystemElement = made != nullptr ? made->elementId : -1;
    return layer->effectSystem;
}

// The old indexes stay in the table, and Effect_Type still returns them, until the next
// Effect_InitSystems overwrites them.
void Effect_ForgetTypes() { s_fxTypesMade = false; }

void Effect_Forget()
{
    // Only the indexes are dropped. Called while the systems still live, this would leave them
    // running beside a new pair.
    s_fxBelow = -1;
    s_fxAbove = -1;
    s_fxTypesMade = false;
}

int32_t Effect_Type(int32_t slot) { return slot >= 0 && slot < kEffectTypeCount ? s_fxTypes[slot] : -1; }
