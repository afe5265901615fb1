// Emitter slots, regions, emission and countdowns.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"

// Keeps each system's emitters in reusable slots and turns a region and a requested number into
// placed particles. Destroying an emitter only changes its flags, so its particles can live out
// their time; ParticleEmitter_RunCountdowns releases the slot once none is left. Emission runs
// from the countdowns through ParticleEmitter_Burst to ParticleEmitter_Emit, which settles the
// count, draws the positions and calls Particle_Create. The counter below follows the created
// flag, so code that changes one must change the other.
int32_t g_ParticleEmitterCount = 0;

namespace {

// Leaves the particle list and its count alone, so a reset emitter keeps its living particles.
void ApplyResetValues(CParticleEmitter* e)
{
    e->created = true;
    e->draining = false;
    e->name = nullptr;
    e->enabled = true;
    e->mode = -1;
    // With number 0 a new emitter stays silent, although its zero interval runs out on every step.
    e->number = 0.0f;
    e->relative = false;
    e->delay_min = e->delay_max = e->delayCountdown = 0.0;
    e->delay_unit = 1;
    e->interval_min = e->interval_max = e->intervalCountdown = 0.0;
    e->interval_unit = 1;
    e->xmin = e->xmax = e->ymin = e->ymax = 0.0f;
    e->distribution = 0;
    e->shape = 0;
    e->particleType = 0;
}

// Treats a destroyed emitter as missing even while its particles still drain; ParticleEmitter_Get
// does return such a record.
CParticleEmitter* CreatedEmitter(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    return e != nullptr && e->created ? e : nullptr;
}

// A fresh countdown from a range: whole steps in unit 1, seconds otherwise. A
// range under one step counts down from its lower end.
double Countdown(double min, double max, int32_t unit)
{
    // The ends may come in either order: 5, 2 counts like 2, 5.
    const double lo = std::min(min, max);
    const double d = std::max(min, max) - lo;
    // Equal ends take no draw from the generator.
    if (d == 0.0) return lo;
    if (unit == 1) {
        const int32_t steps = Real_TruncateToInt32(d);
        return steps == 0 ? lo : lo + Random_IRandom(steps);
    }
    return lo + Random_Real(d);
}

}  // namespace

CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || emitter >= static_cast<int32_t>(s->emitters.size())) return nullptr;
    // The records are allocated one by one, so the pointer survives growth of the list and dies
    // only with ParticleEmitter_FreeAll.
    return s->emitters[static_cast<size_t>(emitter)];
}

int32_t ParticleEmitter_Create(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    // Takes the first slot neither created nor draining. Skipping the draining ones keeps leftover
    // particles from ending up in a new emitter.
    size_t slot = 0;
    while (slot < s->emitters.size() && (s->emitters[slot]->created || s->emitters[slot]->draining)) ++slot;
    if (slot == s->emitters.size()) s->emitters.push_back(new CParticleEmitter{});
    ApplyResetValues(s->emitters[slot]);
    ++g_ParticleEmitterCount;
    return static_cast<int32_t>(slot);
}

void ParticleEmitter_Reset(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = CreatedEmitter(system, emitter)) ApplyResetValues(e);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = CreatedEmitter(system, emitter);
    if (e == nullptr) return;
    e->created = false;
    // Holds the slot back until its particles are gone. A second destroy stops at the check above,
    // so the counter falls only once.
    e->draining = true;
    --g_ParticleEmitterCount;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (auto i = static_cast<int32_t>(s->emitters.size()) - 1; i >= 0; --i) ParticleEmitter_Destroy(system, i);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return CreatedEmitter(system, emitter) != nullptr; }

void ParticleEmitter_SetEnabled(int32_t system, int32_t emitter, bool enabled)
{
    // Only ParticleEmitter_Burst reads this flag: countdowns go on while disabled, and a direct
    // ParticleEmitter_Emit still emits.
    if (CParticleEmitter* e = CreatedEmitter(system, emitter)) e->enabled = enabled;
}

void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool relative)
{
    if (CParticleEmitter* e = CreatedEmitter(system, emitter)) e->relative = relative;
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution)
{
    CParticleEmitter* e = CreatedEmitter(system, emitter);
    if (e == nullptr) return;
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, float number)
{
    if (!ParticleSystem_Exists(system)) {
        g_DebugConsole->Output("part_emitter_stream :: particle system does not exist!");
        return;
    }
    // Unlike the other setters, this also accepts a destroyed emitter whose record remains.
    // Nothing is emitted yet; the countdowns read the two values later.
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e == nullptr) {
        g_DebugConsole->Output("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    e->particleType = type;
    e->number = number;
}

void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, double min, double max, int32_t unit)
{
    CParticleEmitter* e = CreatedEmitter(system, emitter);
    if (e == nullptr) return;
    e->delay_min = min;
    e->delay_max = max;
    e->delay_unit = unit;
    // Starts afresh at once, so setting the delay again midway throws away the time already
    // waited.
    ParticleEmitter_RestartDelay(e);
}

void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, double min, double max, int32_t unit)
{
    CParticleEmitter* e = CreatedEmitter(system, emitter);
    if (e == nullptr) return;
    e->interval_min = min;
    e->interval_max = max;
    e->interval_unit = unit;
    ParticleEmitter_RestartInterval(e);
}

void ParticleEmitter_RestartDelay(CParticleEmitter* e)
{
    e->delayCountdown = Countdown(e->delay_min, e->delay_max, e->delay_unit);
}

void ParticleEmitter_RestartInterval(CParticleEmitter* e)
{
    e->intervalCountdown = Countdown(e->interval_min, e->interval_max, e->interval_unit);
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number)
{
    CParticleEmitter* e = CreatedEmitter(system, emitter);
    if (e == nullptr || !e->enabled) return;
    // The region's bounds become a corner and a size: xmin 100 and xmax 160 give x 100, width 60.
    ParticleEmitter_Emit(system, emitter, e->xmin, e->ymin, e->xmax - e->xmin, e->ymax - e->ymin, e->shape,
                         e->distribution, type, number);
}

float Particle_RandomRange(float min, float max, int32_t distribution)
{
    const float d = max - min;
    // An empty or backward range, or one with a NaN, yields min without a draw.
    if (!(d > 0.0f)) return min;
    if (distribution != 1 && distribution != 2) return static_cast<float>(min + Random_Real(1.0) * d);
    float x = 0.0f;
    do {
        // Draws x from -3..3 and keeps it with probability exp(-x*x/2), which gives a bell curve
        // cut off at three deviations. The number of draws therefore varies.
        x = static_cast<float>((Random_Real(1.0) - 0.5) * 6.0);
    } while (!(std::exp(-x * x * 0.5) > Random_Real(1.0)));
    // Distribution 1 shifts the peak to the middle: x = 0 becomes 3, half of the range.
    // Distribution 2 wraps the negative half round, so values crowd at both ends: 0.6 lands at 0.1
    // and -0.6 at 0.9.
    if (distribution == 1)
        x += 3.0f;
    else if (x < 0.0f)
        x += 6.0f;
    return min + x * 0.16666667f * d;
}

void ParticleEmitter_Emit(int32_t system, int32_t emitter, float x, float y, float width, float height,
                          int32_t shape, int32_t distribution, int32_t type, float number)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (s == nullptr || e == nullptr) return;
    // The number becomes a density: 10 over a region of 200 by 100 gives 6 particles.
    if (e->relative) number = width * height * number * 0.00003f;
    if (number < 0.0f) {
        // Between -1 and 0 there is no chance to draw from: nothing is emitted.
        const int32_t n = Real_TruncateToInt32(-number);
        // A negative number means an occasional single particle: -4 emits one only when
        // Random_IRandom(4) returns 0.
        if (n == 0 || Random_IRandom(n) != 0) return;
        number = 1.0f;
    }
    int32_t count = Real_TruncateToInt32(number);
    const float fraction = number - static_cast<float>(count);
    // The fraction is the chance of one more: 2.25 gives two particles, and a third about one time
    // in four.
    if (fraction > 0.0f && Random_Real(1.0) <= fraction) ++count;
    // A type that names nothing still takes its placements from the
    // generator: the draws of a seeded game stay where they were.
    if (count <= 0) return;
    const size_t needed = static_cast<size_t>(e->count) + static_cast<size_t>(count);
    // Makes room before the particles are created. The 100 spare entries save resizing on every
    // burst, so the list's size is not the number of living particles; count is.
    if (e->particles.size() <= needed) e->particles.resize(needed + 100);
    // The region is a corner plus two edge vectors, so the loop below can place points in a turned
    // or skewed region with the same sum.
    float ox = x, oy = y, ax = width, ay = 0.0f, bx = 0.0f, by = height;
    if (s->globalSpace) {
        const float* m = s->matrix;
        const float sx = x + s->xorigin;
        const float sy = y + s->yorigin;
        // Only the corner takes the translation in m[12] and m[13]; the edges are directions and
        // take just the scale and turn.
        ox = sx * m[0] + sy * m[4] + m[12];
        oy = sx * m[1] + sy * m[5] + m[13];
        ax = width * m[0];
        ay = width * m[1];
        bx = height * m[4];
        by = height * m[5];
    }
    for (int32_t i = 0; i < count; ++i) {
        float a = 0.0f, b = 0.0f;
        for (;;) {
            a = Particle_RandomRange(0.0f, 1.0f, distribution);
            b = Particle_RandomRange(0.0f, 1.0f, distribution);
            // Redraws one of the two coordinates evenly, so points gather along all the edges
            // instead of only in the corners.
            if (distribution == 2 && shape != 3) {
                if (Random_Real(1.0) >= 0.5)
                    b = static_cast<float>(Random_Real(1.0));
                else
                    a = static_cast<float>(Random_Real(1.0));
            }
            // Tests points in the unit square and draws again outside the circle: a = b = 0.9
            // gives 0.32, over 0.25. Stretched to the region it becomes an ellipse.
            if (shape == 1 && (a - 0.5f) * (a - 0.5f) + (b - 0.5f) * (b - 0.5f) > 0.25f) continue;
            if (shape == 2 && std::fabs(a - 0.5f) + std::fabs(b - 0.5f) > 0.5f) continue;
            // The points lie on the diagonal from the region's first corner to the opposite one. b
            // was drawn all the same.
            if (shape == 3) b = a;
            break;
        }
        Particle_Create(s, e, ox + a * ax + b * bx, oy + a * ay + b * by, type, 1, false, 0);
    }
}

void ParticleEmitter_ClearParticles(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (CParticleEmitter* e : s->emitters) {
        e->particles.clear();
        e->particles.shrink_to_fit();
        // Must drop to zero together with the list. It also lets draining slots be released by the
        // next countdown run.
        e->count = 0;
    }
}

void ParticleEmitter_FreeAll(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (CParticleEmitter* e : s->emitters) {
        // Destroyed emitters already left the counter, so only those still created are subtracted.
        if (e->created) --g_ParticleEmitterCount;
        delete e;
    }
    s->emitters.clear();
    s->emitters.shrink_to_fit();
}

void ParticleEmitter_RunCountdowns(int32_t system, int32_t emitter, float deltaSeconds)
{
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e == nullptr) return;
    if (e->delayCountdown > 0.0) {
        e->delayCountdown -= e->delay_unit == 1 ? 1.0 : deltaSeconds;
        if (e->delayCountdown <= 0.0) ParticleEmitter_Burst(system, emitter, e->particleType, e->number);
        // Nothing else happens while the delay runs, nor on the step it ends: the interval starts
        // one step later, and a draining slot is not released before then.
        return;
    }
    // Mode 1 has no repeats: it bursts only when a delay runs out.
    if (e->mode != 1) {
        e->intervalCountdown -= e->interval_unit == 1 ? 1.0 : deltaSeconds;
        // An interval of 3 steps counts 2, 1, 0 and bursts on the third; an interval of 0 bursts
        // on every step. For a destroyed emitter the burst does nothing.
        if (e->intervalCountdown <= 0.0) {
            ParticleEmitter_Burst(system, emitter, e->particleType, e->number);
            ParticleEmitter_RestartInterval(e);
        }
    }
    if (e->count == 0) e->draining = false;
}
