// How a particle is born from its type, and its colour rule.
#include <cmath>
#include <cstdint>

#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/particles/particle_types.h"

namespace {

// The plain uniform range rule: no draw for an empty or reversed range.
float UniformRange(float lo, float hi)
{
    // With lo 2 and hi 6, a draw of 0.25 gives 3. Skipping the draw for a fixed value also leaves
    // the random sequence untouched.
    if (hi - lo > 0.0f) return static_cast<float>(lo + Random_Real(1.0) * (static_cast<double>(hi) - lo));
    return lo;
}

// Truncated and clamped to 0..255 (clamped first, so that no value is out of an int's range).
uint32_t ClampByte(float value)
{
    // Written as a negated test so that NaN gives 0 too, instead of reaching the integer
    // conversion.
    if (!(value > 0.0f)) return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

// Hue, saturation and value in 0..255 to 0x00BBGGRR.
uint32_t HsvToRgb(uint32_t h, uint32_t s, uint32_t v)
{
    float hue = static_cast<float>(h) * 360.0f / 255.0f;
    // Hue 255 scales to a full turn and is folded back to 0, so both ends of the range give the
    // same colour.
    if (hue == 360.0f) hue = 0.0f;
    const float sat = static_cast<float>(s) / 255.0f;
    const float val = static_cast<float>(v) / 255.0f;
    float r = val, g = val, b = val;
    if (sat > 0.0f) {
        // Each sector covers 60 degrees, and f is the position inside it. With h 85 and s and v at
        // 255, the hue is 120: sector 2 with f 0, so p and t are 0 and the result is pure green,
        // 0x0000FF00.
        const auto sector = static_cast<int32_t>(hue / 60.0f);
        const float f = hue / 60.0f - static_cast<float>(sector);
        const float p = val * (1.0f - sat);
        const float q = val * (1.0f - sat * f);
        const float t = val * (1.0f - sat * (1.0f - f));
        switch (sector) {
        case 0: r = val, g = t, b = p; break;
        case 1: r = q, g = val, b = p; break;
        case 2: r = p, g = val, b = t; break;
        case 3: r = p, g = q, b = val; break;
        case 4: r = t, g = p, b = val; break;
        default: r = val, g = p, b = q; break;
        }
    }
    // ClampByte truncates, so adding 0.5 rounds each channel to the nearest value.
    return ClampByte(r * 255.0f + 0.5f) | ClampByte(g * 255.0f + 0.5f) << 8 | ClampByte(b * 255.0f + 0.5f) << 16;
}

float RangeValue(uint32_t lo, uint32_t hi)
{
    // The bounds are stored unsigned but read as signed numbers, so 0xFFFFFFFF counts as -1.
    return UniformRange(static_cast<float>(static_cast<int32_t>(lo)), static_cast<float>(static_cast<int32_t>(hi)));
}

// The low byte of the truncated value: red, green and blue outside 0..255 wrap.
uint32_t LowByte(float value) { return static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu; }

// Modes 3 and 4 use the colour slots as three pairs of low and high bounds. A value of 300 wraps
// to 44 in mode 3 but is clamped to 255 in mode 4. Mode 5 picks a random point between two
// colours, and the remaining modes start at the first colour.
uint32_t BirthColour(const CParticleType& type)
{
    switch (type.colourMode) {
    case 3: {
        const uint32_t r = LowByte(RangeValue(type.colour[0], type.colour[1]));
        const uint32_t g = LowByte(RangeValue(type.colour[2], type.colour[3]));
        const uint32_t b = LowByte(RangeValue(type.colour[4], type.colour[5]));
        return r | g << 8 | b << 16;
    }
    case 4: {
        const uint32_t h = ClampByte(RangeValue(type.colour[0], type.colour[1]));
        const uint32_t s = ClampByte(RangeValue(type.colour[2], type.colour[3]));
        const uint32_t v = ClampByte(RangeValue(type.colour[4], type.colour[5]));
        return HsvToRgb(h, s, v);
    }
    case 5: return Particle_BlendColour(type.colour[0], type.colour[1], static_cast<float>(Random_Real(1.0)));
    default: return type.colour[0];
    }
}

void Birth(CParticle* p, const CParticleType& type, int32_t typeIndex, const CParticleSystem* system, float x,
           float y)
{
    // The previous position starts equal to the current one, so a new particle has no movement
    // behind it.
    p->x = p->xprevious = x;
    p->y = p->yprevious = y;
    p->alive = true;
    p->type = typeIndex;
    p->speed = UniformRange(type.speed_min, type.speed_max);
    p->direction = UniformRange(type.dir_min, type.dir_max);
    p->angle = UniformRange(type.ang_min, type.ang_max);
    p->age = 0;
    p->lifetime =
        Real_TruncateToInt32(UniformRange(static_cast<float>(type.life_min), static_cast<float>(type.life_max)));
    p->colour = BirthColour(type);
    p->alpha = type.alpha1;
    // One draw serves both axes, so width and height vary together: ranges 1 to 3 and 2 to 4 with
    // a draw of 0.5 give 2 and 3. There is no test for a reversed range here, unlike UniformRange.
    const double r = Random_Real(1.0);
    p->xsize = static_cast<float>(type.size_xmin + (static_cast<double>(type.size_xmax) - type.size_xmin) * r);
    p->ysize = static_cast<float>(type.size_ymin + (static_cast<double>(type.size_ymax) - type.size_ymin) * r);
    p->frame = type.random ? static_cast<int32_t>(Random_IRandom(10000)) : type.frame;
    p->image = static_cast<float>(p->frame);
    // In global space the system's rotation, taken from its matrix and turned from radians to
    // degrees, is added to the direction drawn above.
    if (system != nullptr && system->globalSpace)
        p->direction += std::atan2(system->matrix[4], system->matrix[0]) * 57.295776f;
    p->seed = static_cast<int32_t>(Random_IRandom(100000));
}

}  // namespace

// Blends the three low bytes separately, and leaves the top byte of the result 0. Channels 16 and
// 48 with f 0.25 give 24; the clamp covers an f outside 0 to 1.
uint32_t Particle_BlendColour(uint32_t a, uint32_t b, float f)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto ca = static_cast<float>((a >> shift) & 0xff);
        const auto cb = static_cast<float>((b >> shift) & 0xff);
        const long channel = std::lrintf(ca * (1.0f - f) + cb * f);
        result |= static_cast<uint32_t>(channel < 0 ? 0 : (channel > 255 ? 255 : channel)) << shift;
    }
    return result;
}

// Returns false without writing to colour when the particle should keep what it has. That holds at
// any age for modes above 2, whose colour was settled at birth.
bool Particle_StepColour(const CParticleType& type, int32_t age, int32_t lifetime, uint32_t* colour)
{
    // This branch also keeps a zero lifetime out of the divisions below.
    if (age <= 0 || lifetime <= 0) {
        if (type.colourMode > 2) return false;
        *colour = type.colour[0];
        return true;
    }
    const float fage = static_cast<float>(age);
    const float life = static_cast<float>(lifetime);
    if (type.colourMode == 1) {
        *colour = Particle_BlendColour(type.colour[0], type.colour[1], std::fmin(fage / life, 1.0f));
        return true;
    }
    if (type.colourMode == 2) {
        // f runs from 0 to 2 over the lifetime, one unit for each pair of colours. At age 30 of 40
        // it is 1.5, halfway from the second colour to the third; the cap holds the third past the
        // end.
        const float f = std::fmin(2.0f * fage / life, 2.0f);
        *colour = f < 1.0f ? Particle_BlendColour(type.colour[0], type.colour[1], f)
                           : Particle_BlendColour(type.colour[1], type.colour[2], f - 1.0f);
        return true;
    }
    return false;
}

void Particle_Create(CParticleSystem* system, CParticleEmitter* emitter, float x, float y, int32_t type,
                     int32_t count, bool hasColour, uint32_t colour)
{
    const CParticleType* record = ParticleType_Get(type);
    if (record == nullptr || emitter == nullptr || count <= 0) return;
    // The live particles fill the slots below emitter->count, and new ones are added behind them.
    const size_t needed = static_cast<size_t>(emitter->count) + static_cast<size_t>(count);
    // Growing by 100 extra slots saves a resize on each small emission: 10 live and 5 new in a
    // vector of 15 make it 115. A resize can move the particles, so pointers into the vector must
    // not be kept across this call.
    if (emitter->particles.size() <= needed) emitter->particles.resize(needed + 100);
    for (int32_t i = 0; i < count; ++i) {
        CParticle* p = &emitter->particles[static_cast<size_t>(emitter->count)];
        Birth(p, *record, type, system, x, y);
        // The given colour replaces the one Birth chose, so the random draws for that choice are
        // still made.
        if (hasColour) p->colour = colour;
        ++emitter->count;
    }
}
