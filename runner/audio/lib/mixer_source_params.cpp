// One source's gains per output channel and its doppler pitch factor, worked
// out once a block from its place relative to the listener.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"

namespace {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 Make(const float* v) { return {v[0], v[1], v[2]}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero vector stays zero.
Vec3 Normalise(Vec3 v)
{
    const float length = std::sqrt(Dot(v, v));
    // The negated test also catches a NaN length, which a plain comparison with zero would let
    // through.
    if (!(length > 0.0f)) return {};
    return {v.x / length, v.y / length, v.z / length};
}

// Gain for a distance under the source's own model. 0xD001, 0xD003 and 0xD005 take the raw
// distance, the value after each of them clamps it between reference and maximum first, and 0xD007
// and 0xD008 also fade to zero at the maximum. An unlisted model gives 1.
float Attenuation(const ALsource* s, float distance)
{
    const float ref = s->referenceDistance;
    const float max = s->maxDistance;
    const float rolloff = s->rolloffFactor;
    auto inverse = [&](float d) {
        const float scaled = ref + rolloff * (d - ref);
        return ref > 0.0f && scaled > 0.0f ? ref / scaled : 1.0f;
    };
    // Reference 100, maximum 500, rolloff 1 and distance 200 give 1 - 100 / 400 = 0.75.
    auto linear = [&](float d) { return max != ref ? 1.0f - rolloff * (std::min(d, max) - ref) / (max - ref) : 1.0f; };
    auto exponent = [&](float d) { return d > 0.0f && ref > 0.0f ? std::pow(d / ref, -rolloff) : 1.0f; };
    // 1 at the reference distance and 0 at the maximum; both callers first check that the divisors
    // are above zero.
    auto fade = [&](float c) { return std::pow((max - c) / (max - ref), c / max); };
    switch (s->distanceModel) {
    case 0xD001: return inverse(distance);
    // std::clamp needs a low bound no higher than its high one, hence the test before the clamp.
    case 0xD002: return ref <= max ? inverse(std::clamp(distance, ref, max)) : 1.0f;
    case 0xD003: return linear(distance);
    case 0xD004: return ref <= max ? linear(std::clamp(distance, ref, max)) : 1.0f;
    case 0xD005: return exponent(distance);
    case 0xD006: return ref <= max ? exponent(std::clamp(distance, ref, max)) : 1.0f;
    case 0xD007: {
        if (!(ref < max && ref > 0.0f)) return 1.0f;
        const float c = std::clamp(distance, ref, max);
        const float scaled = ref + rolloff * (c - ref);
        return scaled > 0.0f ? fade(c) * ref / scaled : 1.0f;
    }
    case 0xD008: {
        if (!(ref < max && ref > 0.0f)) return 1.0f;
        const float c = std::clamp(distance, ref, max);
        return fade(c) * std::pow(c / ref, -rolloff);
    }
    default: return 1.0f;
    }
}

// Gain by how far the listener lies off the source's axis. Between the two angles it runs
// linearly: inner 30, outer 90, outer gain 0.2 and an angle of 60 give 1 - 0.8 * 30 / 60 = 0.6. A
// zero direction counts as 90 degrees off.
float Cone(const ALsource* s, Vec3 toListener, Vec3 direction)
{
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    const float cosine = std::clamp(Dot(toListener, direction), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
    const float inner = s->coneInnerAngle;
    const float outer = s->coneOuterAngle;
    if (angle < inner) return 1.0f;
    if (angle <= outer) {
        return outer > inner ? 1.0f + (s->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner) : 1.0f;
    }
    return s->coneOuterGain;
}

}  // namespace

// Right is ahead cross up: (0, 0, -1) and (0, 1, 0) give (1, 0, 0). It is normalised again because
// the two need not be perpendicular.
ListenerAxes Listener_Axes(const ALCcontext* l)
{
    const Vec3 n = Normalise(Make(l->listenerAt));
    const Vec3 v = Normalise(Make(l->listenerUp));
    const Vec3 u = Normalise(Cross(n, v));
    return {{u.x, u.y, u.z}, {v.x, v.y, v.z}, {n.x, n.y, n.z}};
}

void CalcSourceParams(const ALsource* s, const ALCcontext* l, const ALCdevice* d, float gain, SourceMixParams* out,
                      bool pan, const ListenerAxes& axes)
{
    const float dopplerFactor = s->dopplerFactor * l->dopplerFactor;
    const float speedOfSound = l->speedOfSound * l->dopplerVelocity;

    Vec3 position, velocity, direction, listenerVelocity;
    if (s->sourceRelative != 0) {
        position = Make(s->position);
        velocity = Make(s->velocity);
        direction = Make(s->direction);
    } else {
        const Vec3 n = Make(axes.ahead);
        const Vec3 v = Make(axes.up);
        const Vec3 u = Make(axes.right);
        // Ahead is negative z in listener space, hence the minus: a source 10 units straight ahead
        // lands at z = -10.
        auto toListenerSpace = [&](Vec3 w) { return Vec3{Dot(u, w), Dot(v, w), -Dot(n, w)}; };
        const Vec3 relative{s->position[0] - l->listenerPosition[0], s->position[1] - l->listenerPosition[1],
                            s->position[2] - l->listenerPosition[2]};
        position = toListenerSpace(relative);
        direction = toListenerSpace(Make(s->direction));
        velocity = toListenerSpace(Make(s->velocity));
        listenerVelocity = toListenerSpace(Make(l->listenerVelocity));
    }
    const float distance = std::sqrt(Dot(position, position));
    const Vec3 toListener = Normalise({-position.x, -position.y, -position.z});
    const Vec3 facing = Normalise(direction);

    const float attenuation = Attenuation(s, distance);
    const float cone = Cone(s, toListener, facing);
    // The source's limits apply before the listener's gain, which therefore still scales a source
    // held at its minimum.
    const float g = std::max(s->minGain, std::min(s->maxGain, attenuation * gain * cone)) * l->listenerGain;

    for (float& channel : out->gains) channel = 0.0f;
    const auto channels = static_cast<int32_t>(std::min<uint32_t>(d->channelCount, 9));
    // A non-spatial source skips panning and doppler, yet g still includes distance and cone.
    if (s->nonSpatial != 0) {
        out->pitchFactor = 1.0f;
        for (int32_t i = 0; i < channels; ++i) out->gains[i] = g;
        return;
    }

    out->pitchFactor = 1.0f;
    if (dopplerFactor != 0.0f) {
        // Speeds at or past this limit are held one unit inside it, which keeps the divisor above
        // zero for a positive factor: with 343 and factor 1, a source at 400 counts as 342 and the
        // divisor is 1.
        const float limit = speedOfSound / dopplerFactor;
        auto limited = [limit](float speed) {
            if (speed >= limit) return limit - 1.0f;
            if (speed <= -limit) return 1.0f - limit;
            return speed;
        };
        const float source = limited(Dot(toListener, velocity));
        const float listener = limited(Dot(toListener, listenerVelocity));
        out->pitchFactor = (speedOfSound - listener * dopplerFactor) / (speedOfSound - source * dopplerFactor);
    }

    // Inside the reference distance the offset is divided by that distance, so m shrinks and the
    // sound spreads over the channels as it nears the listener. Reference 100 and a source 50 to
    // the right give m = 0.5.
    const float scale = std::max(s->referenceDistance, distance);
    float x = position.x;
    float z = position.z;
    if (scale > 0.0f) {
        x /= scale;
        z /= scale;
    }
    const int32_t row = PanIndex(-z, x);
    const float m = std::sqrt(x * x + z * z);
    // The unpanned share. When m is 0, four channels get 0.5 each, so their squares sum to 1.
    const float ambient = (1.0f / std::sqrt(static_cast<float>(d->channelCount))) * (1.0f - m);
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t speaker = d->channelMap[i];
        if (speaker == kSpeakerLowFrequency || !pan)
            out->gains[i] = g;
        else
            out->gains[i] = (m * d->panning[row][speaker] + ambient) * g;
    }
}
