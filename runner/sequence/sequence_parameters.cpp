// Parameter evaluation: a driving track's real, colour and audio-effect
// sub-tracks write their values at the head into the track's node, each
// parameter chosen by the sub-track's sub type; an overriding sub-track
// (creation flag set) keeps the same overriding parameter of its node's
// descendants from being evaluated. And the node's transform.
#include <algorithm>
#include <cstdint>

#include "runner/core/value/conversions.h"
#include "runner/gfx/matrices.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

enum Parameter : int32_t {
    PARAM_GAIN = 5,
    PARAM_PITCH = 6,
    PARAM_FALLOFF = 7,
    PARAM_ROTATION = 8,
    PARAM_BLEND_ADD = 9,
    PARAM_BLEND_MULTIPLY = 10,
    PARAM_POSITION = 14,
    PARAM_SCALE = 15,
    PARAM_ORIGIN = 16,
    PARAM_IMAGE_SPEED = 17,
    PARAM_IMAGE_INDEX = 18,
    PARAM_FRAME_SIZE = 20,
    PARAM_CHARACTER_SPACING = 21,
    PARAM_LINE_SPACING = 22,
    PARAM_PARAGRAPH_SPACING = 23,
    PARAM_THICKNESS = 24,
    PARAM_CORE_COLOUR = 25,
    PARAM_GLOW_START = 26,
    PARAM_GLOW_END = 27,
    PARAM_GLOW_COLOUR = 28,
    PARAM_OUTLINE_DIST = 29,
    PARAM_OUTLINE_COLOUR = 30,
    PARAM_SHADOW_SOFTNESS = 31,
    PARAM_SHADOW_OFFSET = 32,
    PARAM_SHADOW_COLOUR = 33,
    PARAM_AUDIO_BUS = 34,
    PARAM_AUDIO_LAST = 45,
};

struct Evaluation {
    CSequenceParameterTrack* track;   // the sub-track
    CSequenceParameterTrack* source;  // the last track of its link chain
    float head;
    float length;
    TrackEvalValues* node;

    void Channel(int32_t channel, float* out) const { source->GetValue(channel, head, length, out); }

    // A packed colour 0xAABBGGRR from a colour track (or a real track's value).
    uint32_t Colour(uint32_t start) const
    {
        uint32_t packed = start;
        if (track->m_type == TRACK_COLOUR) {
            ColourTrack_GetValue(source, head, length, &packed);
        } else {
            float value = 0.0f;
            if (source->GetValue(0, head, length, &value)) packed = static_cast<uint32_t>(Real_TruncateToInt64(value));
        }
        return packed;
    }
};

void Unpack(uint32_t packed, float out[4])
{
    for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<float>((packed >> (8 * i)) & 0xffu) / 255.0f;
}

float AlphaOf(uint32_t packed) { return static_cast<float>(packed >> 24) / 255.0f; }

// The image time: the integral of the image speed from the start of the
// driving track's key under the head to the head. The integral is of the
// sub-track's own points: a linked one has none, and so no image time.
void ImageTime(CSequenceBaseTrack* driving, const Evaluation& e)
{
    e.node->imageTime = -1.0f;
    if (driving->m_type != TRACK_GRAPHIC && driving->m_type != TRACK_INSTANCE) return;
    IKeyframeStore* store = driving->ResolveKeyframeStore();
    const CKeyframeBase* key = KeyframeStore_Key(store, KeyframeStore_FindKeyAt(store, e.head, e.length));
    if (key == nullptr) return;
    float area = 0.0f;
    if (SequenceParameterTrack_IntegrateChannel(e.track, 0, key->m_key, e.head, &area)) e.node->imageTime = area;
}

// Evaluates one sub-track into the node by its sub type; false when the
// kind does not fit the sub type (nothing is written, no bit set).
bool EvaluateParameter(CSequenceBaseTrack* driving, const Evaluation& e, int32_t parameter)
{
    TrackEvalValues& n = *e.node;
    TextEffectRecord& text = *n.textEffects;
    const int32_t kind = e.track->m_type;
    const bool real = kind == TRACK_REAL;
    const bool colour = kind == TRACK_COLOUR;
    switch (parameter) {
    case PARAM_GAIN: return real && (e.Channel(0, &n.gain), true);
    case PARAM_PITCH: return real && (e.Channel(0, &n.pitch), true);
    case PARAM_FALLOFF: return real && (e.Channel(0, &n.falloff), true);
    case PARAM_ROTATION: e.Channel(0, &n.rotation); return true;
    case PARAM_BLEND_ADD: Unpack(e.Colour(0x00000000u), n.colorAdd); return true;
    case PARAM_BLEND_MULTIPLY: Unpack(e.Colour(0xffffffffu), n.colorMultiply); return true;
    case PARAM_POSITION:
        e.Channel(0, &n.posx);
        e.Channel(1, &n.posy);
        return true;
    case PARAM_SCALE:
        e.Channel(0, &n.scalex);
        e.Channel(1, &n.scaley);
        return true;
    case PARAM_ORIGIN:
        e.Channel(0, &n.xorigin);
        e.Channel(1, &n.yorigin);
        return true;
    case PARAM_IMAGE_SPEED:
        if (!real) return false;
        e.Channel(0, &n.imageSpeed);
        n.originFlags |= 4;
        ImageTime(driving, e);
        return true;
    case PARAM_IMAGE_INDEX:
        if (!real) return false;
        e.Channel(0, &n.imageIndex);
        n.originFlags |= 8;
        return true;
    case PARAM_FRAME_SIZE:
        if (!real) return false;
        e.Channel(0, &n.frameSizeX);
        e.Channel(1, &n.frameSizeY);
        return true;
    case PARAM_CHARACTER_SPACING: return real && (e.Channel(0, &n.characterSpacing), true);
    case PARAM_LINE_SPACING: return real && (e.Channel(0, &n.lineSpacing), true);
    case PARAM_PARAGRAPH_SPACING: return real && (e.Channel(0, &n.paragraphSpacing), true);
    case PARAM_THICKNESS: return real && (e.Channel(0, &text.thickness), true);
    case PARAM_GLOW_START: return real && (e.Channel(0, &text.glowStart), true);
    case PARAM_GLOW_END: return real && (e.Channel(0, &text.glowEnd), true);
    case PARAM_OUTLINE_DIST: return real && (e.Channel(0, &text.outlineDist), true);
    case PARAM_SHADOW_SOFTNESS: return real && (e.Channel(0, &text.shadowSoftness), true);
    case PARAM_SHADOW_OFFSET:
        if (!real) return false;
        e.Channel(0, &text.shadowOffsetX);
        e.Channel(1, &text.shadowOffsetY);
        return true;
    case PARAM_CORE_COLOUR:
    case PARAM_GLOW_COLOUR:
    case PARAM_OUTLINE_COLOUR:
    case PARAM_SHADOW_COLOUR: {
        if (!colour) return false;
        uint32_t* target = &text.coreColour;
        float* alpha = &text.coreAlpha;
        if (parameter == PARAM_GLOW_COLOUR) target = &text.glowColour, alpha = &text.glowAlpha;
        if (parameter == PARAM_OUTLINE_COLOUR) target = &text.outlineColour, alpha = &text.outlineAlpha;
        if (parameter == PARAM_SHADOW_COLOUR) target = &text.shadowColour, alpha = &text.shadowAlpha;
        *target = e.Colour(*target);
        *alpha = AlphaOf(*target);
        return true;
    }
    default: return false;
    }
}

}  // namespace

CSequenceParameterTrack* SequenceParameterTrack_LinkTarget(CSequenceParameterTrack* track)
{
    // A chain that comes back on itself (or runs on without end) counts as no link.
    CSequenceBaseTrack* at = track;
    for (int32_t hops = 0; hops < 64; ++hops) {
        CSequenceBaseTrack* next = at->GetLinkedTrackOfItsKind();
        if (next == nullptr) break;
        if (next == track) return track;
        at = next;
    }
    if (at->m_type != TRACK_REAL && at->m_type != TRACK_COLOUR && at->m_type != TRACK_AUDIO_EFFECT) return track;
    return static_cast<CSequenceParameterTrack*>(at);
}

void SequenceTrack_ApplyParameterTracks(CSequenceBaseTrack* track, float head, float length, TrackEvalValues* node,
                                        uint32_t inheritedMask)
{
    node->xorigin = node->yorigin = 0.0f;
    node->setMask = 0;
    node->originFlags = 0;
    const uint64_t base = static_cast<uint64_t>(inheritedMask & ~(uint32_t{1} << PARAM_ORIGIN));
    node->overrideMask &= base;
    uint64_t current = node->overrideMask;
    for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext) {
        const int32_t kind = sub->m_type;
        if ((kind < TRACK_REAL || kind > TRACK_STRING) && kind != TRACK_AUDIO_EFFECT) continue;
        if (!SequenceTrack_IsEnabled(sub)) continue;
        const int32_t parameter = sub->m_subType;
        const uint64_t bit = uint64_t{1} << (static_cast<uint32_t>(parameter) % 64u);
        const bool overriding = sub->m_creationFlag != 0;
        if (overriding) {
            if ((current & bit) != 0) continue;  // an overriding value from above wins
            if ((node->setMask & bit) == 0) current |= bit;
        } else {
            current &= ~bit;
        }
        // Bool and string tracks have no channels to evaluate.
        if (kind == TRACK_BOOL || kind == TRACK_STRING) continue;
        auto* parameterTrack = static_cast<CSequenceParameterTrack*>(sub);
        const bool mayEvaluate = !overriding || (node->setMask & bit) == 0;
        if (parameter >= PARAM_AUDIO_BUS && parameter <= PARAM_AUDIO_LAST) {
            if (kind == TRACK_AUDIO_EFFECT)
                SequenceAudioEffectTrack_Apply(track, parameterTrack, head, length, !mayEvaluate);
            continue;
        }
        if (!mayEvaluate) continue;
        const Evaluation evaluation{parameterTrack, SequenceParameterTrack_LinkTarget(parameterTrack), head, length,
                                    node};
        if (EvaluateParameter(track, evaluation, parameter)) node->setMask |= bit;
    }
    node->overrideMask = base & current;
}

void SequenceTrack_BuildTransform(float matrix[16], float x, float y, float xScale, float yScale, float rotation,
                                  float xOrigin, float yOrigin)
{
    // T(-origin) x S x R(rotation) x T(x, y), written out: the scaled shift
    // sits in the translation row, turned with the rest. Each entry is the
    // sum a full product makes of its nonzero terms, from 0 as it starts.
    const float shiftX = xOrigin != 0.0f || yOrigin != 0.0f ? -xOrigin * xScale : 0.0f;
    const float shiftY = xOrigin != 0.0f || yOrigin != 0.0f ? -yOrigin * yScale : 0.0f;
    float rotate[16];
    Matrix_BuildRotationZ(rotate, rotation);
    const float c = rotate[0], s = rotate[4];
    float local[16] = {};
    local[0] = 0.0f + xScale * c;
    local[1] = 0.0f + xScale * -s;
    local[4] = 0.0f + yScale * s;
    local[5] = 0.0f + yScale * c;
    local[10] = 1.0f;
    local[12] = (0.0f + shiftX * c) + shiftY * s + x;
    local[13] = (0.0f + shiftX * -s) + shiftY * c + y;
    local[15] = 1.0f;
    // Most tracks start from the identity: the product would be local itself.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (std::equal(matrix, matrix + 16, kIdentity))
        std::copy(local, local + 16, matrix);
    else
        Matrix_Multiply(matrix, matrix, local);
}

bool SequenceParameterTrack_IntegrateChannel(CSequenceParameterTrack* track, int32_t channel, float from, float to,
                                             float* out)
{
    if (out == nullptr || track == nullptr || !SequenceTrack_IsEnabled(track)) return false;
    IKeyframeStore* store = track->GetKeyframeStore();
    if (store == nullptr || store->GetKeyframeCount() == 0) return false;
    if (track->m_pChannels == nullptr || channel < 0 || channel >= track->m_channelCount) return false;
    const ParameterChannel& points = track->m_pChannels[channel];
    if (points.count <= 0 || points.points == nullptr) return false;
    if (to - from <= 0.0f) {
        *out = 0.0f;
        return true;
    }
    const ParameterPoint* p = points.points;
    const int32_t count = points.count;
    // A single point is a constant speed: a negative one runs the image time back.
    if (count == 1) {
        *out = (to - from) * p[0].value;
        return true;
    }
    float area = 0.0f;
    const float before = std::min(to, p[0].frame) - from;
    if (before > 0.0f) area += before * p[0].value;
    for (int32_t k = 0; k + 1 < count && p[k].frame < to; ++k) {
        const float start = std::max(from, p[k].frame);
        const float end = std::min(to, p[k + 1].frame);
        const float d = end - start;
        if (d <= 0.0f) continue;
        if (track->m_interpolation == 1) {
            const float width = p[k + 1].frame - p[k].frame;
            const float slope = width != 0.0f ? (p[k + 1].value - p[k].value) / width : 0.0f;
            const float v = p[k].value + slope * (start - p[k].frame);
            area += slope / 2.0f * d * d + v * d;
        } else {
            area += p[k].value * d;
        }
    }
    const float after = to - std::max(from, p[count - 1].frame);
    if (after > 0.0f) area += after * p[count - 1].value;
    *out = std::max(0.0f, area);
    return true;
}
