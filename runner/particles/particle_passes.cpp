// The per-step passes over an emitter's particles: ageing with step and
// death spawning, then motion with size, colour and alpha in one walk.
// Single precision throughout, as the particles store their fields.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/random.h"
#include "runner/particles/particle_types.h"
#include "runner/particles/particle_wiggle.h"

namespace {

constexpr float kPi = 3.1415927f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// How many particles a spawn number asks for: n itself when positive, one
// with probability 1 / -n when negative.
int32_t SpawnCount(int32_t number)
{
    if (number > 0) return number;
    if (number < 0 && static_cast<int32_t>(Random_Real(1.0) * -static_cast<double>(number)) == 0) return 1;
    return 0;
}

// A step wiggle (particle_wiggle.h) of kPeriod steps.
template <int32_t kPeriod>
float Wiggle(int32_t age, int32_t seed, int32_t factor)
{
    const int32_t phase =
        static_cast<int32_t>((static_cast<int64_t>(age) + static_cast<int64_t>(factor) * seed) % kPeriod);
    return kParticleWiggle<kPeriod>.values[phase < 0 ? phase + kPeriod : phase];
}

// The wiggle times its amount, to be added to value. An amount of zero
// makes a zero whose sign follows the wiggle's, and adding that leaves any
// value but -0 and NaN as it is, so the wiggle is not worked out then.
template <int32_t kPeriod>
float WiggleBy(float value, float amount, int32_t age, int32_t seed, int32_t factor)
{
    if (amount == 0.0f && value == value && std::bit_cast<uint32_t>(value) != 0x80000000u) return 0.0f;
    return Wiggle<kPeriod>(age, seed, factor) * amount;
}

// std::fmax(value, 0) without the library call, for a value that arithmetic
// made (never a signalling NaN): a NaN gives +0 and -0 stays -0, as the
// library's does.
float AtLeastZero(float value) { return value >= 0.0f ? value : 0.0f; }

}  // namespace

void ParticleEmitter_AgeParticles(CParticleSystem* system, CParticleEmitter* emitter)
{
    int32_t spawned = 0;
    int32_t sameTypeErrors = 0;
    bool capped = false;
    // Spawns append to the array, which may move: the particle is re-read by index.
    auto spawn = [&](float x, float y, int32_t type, int32_t number) {
        int32_t count = SpawnCount(number);
        if (count <= 0 || !ParticleType_Exists(type)) return;
        if (spawned + count > kParticleSpawnLimitPerPass) {
            count = kParticleSpawnLimitPerPass - spawned;
            capped = true;
            if (count <= 0) return;
        }
        spawned += count;
        Particle_Create(system, emitter, x, y, type, count, false, 0);
    };
    for (int32_t i = 0; i < emitter->count; ++i) {
        CParticle* p = &emitter->particles[static_cast<size_t>(i)];
        if (!p->alive) continue;
        ++p->age;
        const CParticleType* type = ParticleType_Get(p->type);
        const float x = p->x;
        const float y = p->y;
        const int32_t ownType = p->type;
        if (p->age >= p->lifetime) {
            p->alive = false;
            if (type != nullptr) spawn(x, y, type->death_type, type->death_number);
        } else if (type != nullptr) {
            if (type->step_type == ownType && type->step_number != 0)
                ++sameTypeErrors;
            else
                spawn(x, y, type->step_type, type->step_number);
        }
    }
    // The living close up in order, a run of them moved at once: in a
    // stream the oldest die first, so most steps move all the rest down.
    CParticle* all = emitter->particles.data();
    int32_t live = 0;
    for (int32_t i = 0; i < emitter->count;) {
        if (!all[i].alive) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < emitter->count && all[end].alive) ++end;
        if (live != i) std::copy(all + i, all + end, all + live);
        live += end - i;
        i = end;
    }
    emitter->count = live;
    if (capped)
        g_DebugConsole->Output("Particle spawning stopped at %d new particles in one step of an emitter\n",
                               kParticleSpawnLimitPerPass);
    // Raised after the pass so that an error thrown here leaves the emitter whole.
    for (int32_t i = 0; i < sameTypeErrors; ++i) Error_Show("Error: a particle cannot spawn another of the same type");
}

namespace {

// What one walk over an emitter learns once and uses for many particles. No
// type changes during a pass, so a type and the values worked out from it
// hold until the pass ends.
struct PassMemo {
    int32_t typeIndex = -1;
    const CParticleType* type = nullptr;
    // The gravity's own cosine and sine, for the type above.
    const CParticleType* gravityType = nullptr;
    float gravityCos = 0.0f, gravitySin = 0.0f;
    // Colour and alpha are set by type, age and lifetime alone, and the
    // particles born in one step lie side by side with equal ages.
    const CParticleType* ageType = nullptr;
    int32_t age = 0, lifetime = 0;
    bool setsColour = false;
    uint32_t colour = 0;
    float alpha = 0.0f;
};

const CParticleType* PassType(PassMemo& memo, int32_t index)
{
    if (index != memo.typeIndex) {
        memo.typeIndex = index;
        memo.type = ParticleType_Get(index);
    }
    return memo.type;
}

// The cosine and sine of a motion angle, from the particle's kept pair when
// the angle is the same float as last time.
void MotionCosSin(CParticle& p, float radians, float* c, float* s)
{
    if (std::bit_cast<uint32_t>(radians) != std::bit_cast<uint32_t>(p.moveRadians)) {
        p.moveRadians = radians;
        p.moveCos = std::cos(radians);
        p.moveSin = std::sin(radians);
    }
    *c = p.moveCos;
    *s = p.moveSin;
}

void MoveParticle(CParticle& p, const CParticleType& type, PassMemo& memo)
{
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed += type.speed_incr;
    if (p.speed < 0.0f) p.speed = 0.0f;
    p.direction += type.dir_incr;
    p.angle += type.ang_incr;
    if (type.grav_amount != 0.0f) {
        if (memo.gravityType != &type) {
            memo.gravityType = &type;
            memo.gravityCos = std::cos(Radians(type.grav_dir));
            memo.gravitySin = std::sin(Radians(type.grav_dir));
        }
        float c = 0.0f, s = 0.0f;
        MotionCosSin(p, Radians(p.direction), &c, &s);
        const float vx = p.speed * c + type.grav_amount * memo.gravityCos;
        const float vy = -(p.speed * s) - type.grav_amount * memo.gravitySin;
        if (vx != 0.0f) {
            const float a = std::atan2(vy, vx) * 180.0f / kPi;
            p.direction = a > 0.0f ? 360.0f - a : -a;
        } else if (vy > 0.0f) {
            p.direction = 270.0f;
        } else if (vy < 0.0f) {
            p.direction = 90.0f;
        }
        // Speed and gravity cancelling exactly keep the old direction.
        p.direction -= std::floor(p.direction / 360.0f) * 360.0f;
        p.speed = std::sqrt(vx * vx + vy * vy);
    }
    const float s = p.speed + WiggleBy<20>(p.speed, type.speed_wiggle, p.age, p.seed, 4);
    float dc = 0.0f, ds = 0.0f;
    MotionCosSin(p, Radians(p.direction + WiggleBy<24>(p.direction, type.dir_wiggle, p.age, p.seed, 3)), &dc, &ds);
    p.x += dc * s;
    p.y -= ds * s;
}

void SizeColourAlpha(CParticle& p, const CParticleType& type, PassMemo& memo)
{
    p.xsize = AtLeastZero(p.xsize + type.size_xincr);
    p.ysize = AtLeastZero(p.ysize + type.size_yincr);
    if (memo.ageType != &type || memo.age != p.age || memo.lifetime != p.lifetime) {
        memo.ageType = &type;
        memo.age = p.age;
        memo.lifetime = p.lifetime;
        memo.setsColour = Particle_StepColour(type, p.age, p.lifetime, &memo.colour);
        const float f =
            p.lifetime > 0 ? 2.0f * static_cast<float>(p.age) / static_cast<float>(p.lifetime) : 1.0f;
        memo.alpha = f < 1.0f ? (1.0f - f) * type.alpha1 + f * type.alpha2
                              : (f - 1.0f) * type.alpha3 + (2.0f - f) * type.alpha2;
    }
    if (memo.setsColour) p.colour = memo.colour;
    p.alpha = memo.alpha;
}

}  // namespace

void ParticleEmitter_MoveSizeColourAlpha(CParticleEmitter* emitter)
{
    PassMemo memo;
    for (int32_t i = 0; i < emitter->count; ++i) {
        CParticle& p = emitter->particles[static_cast<size_t>(i)];
        const CParticleType* type = PassType(memo, p.type);
        if (type == nullptr) continue;
        MoveParticle(p, *type, memo);
        SizeColourAlpha(p, *type, memo);
    }
}
