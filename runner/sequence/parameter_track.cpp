// Parameter tracks: per channel, a list of (frame, value) points built from
// the keyframes (a plain key gives its value and a point that holds it, a
// curve key the curve's baked samples stretched over its span), rebuilt when
// the keyframes change, and searched by halving.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Turns a track's keyframes into per-channel point lists and reads values from them at a play-head
// frame. GetValue and ColourTrack_GetValue turn away disabled tracks and tracks without keyframes;
// Evaluate then decides whether the lists are stale, has EvaluateCurve refill them from the store
// and hands the channel's list to one of two lookups. Search depends on the frames in a list not
// going down. Staleness rests on two numbers kept in the track: m_checkNumber against the global
// change counter and m_changeNumber against the store's. A false result leaves the caller's output
// as it was.
bool HasCurve(const CCurveKeyBase* key) { return key->m_pEmbeddedCurve != nullptr || key->m_curveIndex != -1; }

// The key of the channel, or the first key of the keyframe when that one may
// stand in: always on colour tracks, on the others only when it follows a curve.
const CCurveKeyBase* KeyFor(const CKeyframeBase* keyframe, int32_t channel, bool colour)
{
    if (keyframe->m_pChannels == nullptr) return nullptr;
    if (CTrackKeyBase** own = keyframe->m_pChannels->Find(channel)) return dynamic_cast<CCurveKeyBase*>(*own);
    const CCurveKeyBase* first = nullptr;
    keyframe->m_pChannels->ForEach([&first](int32_t, CTrackKeyBase* key) {
        if (first == nullptr) first = dynamic_cast<CCurveKeyBase*>(key);
    });
    if (first == nullptr || (!colour && !HasCurve(first))) return nullptr;
    return first;
}

// A plain key's value on the channel; a colour gives its byte over 255.
float PlainValue(const CCurveKeyBase* key, int32_t type, int32_t channel)
{
    if (type == TRACK_REAL) return static_cast<const CRealTrackKey*>(key)->m_value;
    if (type == TRACK_AUDIO_EFFECT) return static_cast<const CAudioEffectTrackKey*>(key)->m_value;
    const uint32_t colour = static_cast<const CColorTrackKey*>(key)->m_colour;
    // The red byte is the lowest one: for 0xFF804020 channel 0 gives 255/255, channel 1 gives
    // 32/255, channel 2 gives 64/255 and channel 3 gives 128/255.
    static constexpr int32_t kShift[4] = {24, 0, 8, 16};  // alpha, red, green, blue
    if (channel < 0 || channel > 3) return 0.0f;
    return static_cast<float>((colour >> kShift[channel]) & 0xffu) / 255.0f;
}

// The last point whose frame is at or below the frame (0 when none is).
int32_t Search(const ParameterPoint* points, int32_t count, float frame)
{
    int32_t lo = 0;
    int32_t hi = count;
    int32_t mid = count / 2;
    // The answer stays between lo (included) and hi (excluded), and the loop ends when they are
    // neighbours. With frames 0, 10 and 20 and frame 12, mid goes 1, 2, 1 and 1 is returned. Point
    // 0 is never compared, and of several points on one frame the last wins.
    while (mid != lo) {
        if (points[mid].frame <= frame)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

float Between(const ParameterPoint& a, const ParameterPoint& b, float frame)
{
    const float span = b.frame - a.frame;
    // Two points on the same frame leave no span to divide by; the first one's value is taken
    // then.
    const float f = span > 0.0f ? (frame - a.frame) / span : 0.0f;
    return (1.0f - f) * a.value + f * b.value;
}

}  // namespace

CSequenceParameterTrack::~CSequenceParameterTrack()
{
    // The channels own their point lists, so these go before the array that holds the pointers to
    // them.
    for (int32_t i = 0; i < m_channelCount; ++i) MM_Free(m_pChannels[i].points);
    MM_Free(m_pChannels);
}

void CSequenceParameterTrack::GrowChannels(int32_t count)
{
    if (count <= m_channelCount) return;
    m_pChannels = static_cast<ParameterChannel*>(
        MM_ReAlloc(m_pChannels, sizeof(ParameterChannel) * static_cast<uint64_t>(count)));
    // The added slots must start as empty channels, because AddChannelPoint and the destructor
    // read their count, capacity and pointer. The array only grows.
    std::fill(m_pChannels + m_channelCount, m_pChannels + count, ParameterChannel{});
    m_channelCount = count;
}

// The returned pointer is good only until the next append to the channel, which may move the list.
// Capacity goes 1, 2, 4, 8.
ParameterPoint* CSequenceParameterTrack::AddChannelPoint(int32_t channel)
{
    GrowChannels(channel + 1);
    ParameterChannel& list = m_pChannels[channel];
    // A count of -1 marks a channel that Evaluate leaves out of a rebuild; adding a point turns it
    // into an ordinary list that starts at entry 0.
    if (list.count < 0) list.count = 0;
    if (list.count == list.capacity) {
        list.capacity = list.capacity == 0 ? 1 : list.capacity * 2;
        list.points = static_cast<ParameterPoint*>(
            MM_ReAlloc(list.points, sizeof(ParameterPoint) * static_cast<uint64_t>(list.capacity)));
    }
    return &list.points[list.count++];
}

bool CSequenceParameterTrack::KeysChangedSince(int32_t changeNumber)
{
    IKeyframeStore* store = GetKeyframeStore();
    return store != nullptr && store->IsDirtySince(changeNumber);
}

int32_t CSequenceParameterTrack::GetKeysChangeNumber()
{
    IKeyframeStore* store = GetKeyframeStore();
    if (store == nullptr) return -1;
    store->IsDirtySince(store->m_changeNumber);  // brings the number up from the keyframes
    return store->m_changeNumber;
}

void CSequenceParameterTrack::EvaluateCurve(int32_t channel, float length)
{
    if (channel < 0) return;
    GrowChannels(channel + 1);
    // Only the count is reset, so the buffer is used again. Without a usable store the channel
    // stays empty and Evaluate reports no value.
    m_pChannels[channel].count = 0;
    auto* store = dynamic_cast<CKeyFrameStoreBase*>(ResolveKeyframeStore());
    if (store == nullptr) return;
    const bool colour = m_type == TRACK_COLOUR;
    // A stretched last key reaches one frame past the length: with length 60 it holds up to frame
    // 61.
    const float end = length + 1.0f;
    const int32_t count = store->m_count;
    for (int32_t k = 0; k < count; ++k) {
        const CKeyframeBase* keyframe = store->m_pKeyframes[k];
        const CCurveKeyBase* key = KeyFor(keyframe, channel, colour);
        if (key == nullptr) continue;
        const float at = keyframe->m_key;
        const bool last = k == count - 1;
        const float next = last ? 0.0f : store->m_pKeyframes[k + 1]->m_key;

        if (!HasCurve(key)) {
            const float value = PlainValue(key, m_type, channel);
            *AddChannelPoint(channel) = {at, value};
            // An unstretched key holds for its own length: at frame 10 with length 5 the second
            // point lies at 15, or at 14 for a colour. A length of 1 or less needs no second
            // point.
            if (keyframe->m_stretch == 0) {
                // A colour holds one frame less.
                if (keyframe->m_length > 1.0f)
                    *AddChannelPoint(channel) = {at + keyframe->m_length - (colour ? 1.0f : 0.0f), value};
            } else if (keyframe->m_stretch == 1) {
                // Other stretched keys hold up to the next key. With keys at 10 and 20 the second
                // point lies at 20, where Search prefers the next key's own point, so the value
                // jumps there. For a colour it lies at 19, which leaves 19 to 20 for blending.
                if (last && end - at > 1.0f)
                    *AddChannelPoint(channel) = {(end - at) + at, value};
                else if (!last && at + 1.0f < next)
                    *AddChannelPoint(channel) = {next - (colour ? 1.0f : 0.0f), value};
            }
            continue;
        }

        CAnimCurve* curve =
            key->m_pEmbeddedCurve != nullptr ? key->m_pEmbeddedCurve : AnimCurve_Get(&g_AnimCurveTable, key->m_curveIndex);
        if (curve == nullptr) {
            g_DebugConsole->Output("Could not find anim curve.\n");
            continue;
        }
        // The span for the curve is the key's length or, when stretched, the distance to the next
        // key or to the end. A next key that is not later leaves the length in force. The fraction
        // is dropped below, so 7.8 becomes 7.
        float width = keyframe->m_length;
        if (keyframe->m_stretch == 1) {
            if (last) {
                if (end <= 0.0f) continue;
                width = end - at;
            } else if (next > at) {
                width = next - at;
            }
        }
        width = std::trunc(width);
        if (curve->m_channelCount <= 0) continue;
        // A curve with too few channels lends its last one: for channel 3 a two-channel curve is
        // read at channel 1, yet list 3 is filled. The colour factor brings curve values to the
        // scale PlainValue uses.
        curve->AppendChannelPoints(this, std::min(channel, curve->m_channelCount - 1), channel, at, width,
                                   colour ? 1.0f / 255.0f : 1.0f);
    }
}

bool CSequenceParameterTrack::Evaluate(int32_t channel, float frame, float length, float* out)
{
    if (out == nullptr || channel < 0) return false;
    bool rebuild = channel >= m_channelCount || m_pChannels[channel].count <= 0;
    // The counter is noted whatever the answer, so the store is not asked again through this test
    // until the counter moves on.
    if (!rebuild && m_checkNumber < g_SequenceChangeCounter) {
        rebuild = KeysChangedSince(m_changeNumber);
        m_checkNumber = g_SequenceChangeCounter;
    }
    if (rebuild) {
        // Taken before the loop because EvaluateCurve grows the array. Slots from here up are new
        // and get filled, while an older slot with count -1 is passed over. The other channels are
        // refilled too, so that one change number can stand for the lists together.
        const int32_t before = m_channelCount;
        const int32_t slots = std::max(m_channelCount, channel + 1);
        for (int32_t c = 0; c < slots; ++c)
            if (c >= before || m_pChannels[c].count != -1) EvaluateCurve(c, length);
        // GetKeysChangeNumber gives -1 without a store, and the maximum keeps that from lowering
        // the number.
        m_changeNumber = std::max(m_changeNumber, GetKeysChangeNumber());
    }
    // Bound after the rebuild, since growing may move the channel array.
    const ParameterChannel& list = m_pChannels[channel];
    if (list.count <= 0) return false;
    if (m_type == TRACK_AUDIO_EFFECT) return LookupEffectParameter(list, channel, frame, out);
    return Lookup(list, channel, frame, out);
}

bool CSequenceParameterTrack::Lookup(const ParameterChannel& list, int32_t, float frame, float* out) const
{
    const ParameterPoint* points = list.points;
    const int32_t n = list.count;
    if (frame < points[0].frame) {
        *out = points[0].value;
    } else if (frame > points[n - 1].frame) {
        *out = points[n - 1].value;
    } else {
        // Blending needs a point after mid, so the last point is given as it stands.
        const int32_t mid = Search(points, n, frame);
        *out = m_interpolation != 0 && mid != n - 1 ? Between(points[mid], points[mid + 1], frame) : points[mid].value;
    }
    return true;
}

bool CSequenceParameterTrack::LookupEffectParameter(const ParameterChannel& list, int32_t channel, float frame,
                                                    float* out) const
{
    // These stay in force when AudioEffectTrack_ParameterRow finds no effect or bus, as it then
    // returns without writing them.
    float defaultValue = 0.0f;
    bool integer = false;
    AudioEffectTrack_ParameterRow(this, channel, &defaultValue, &integer);
    const ParameterPoint* points = list.points;
    const int32_t n = list.count;
    if (frame > points[n - 1].frame) {
        *out = points[n - 1].value;
        return true;
    }
    const int32_t mid = Search(points, n, frame);
    const bool beforeFirst = frame < points[0].frame;
    if (m_interpolation == 0 || mid == n - 1) {
        *out = beforeFirst ? defaultValue : points[mid].value;
        return true;
    }
    // Before the first point the value runs from the default at frame 0. With default 1 and points
    // (10, 3) and (20, 3), frame 5 is halfway to the first point and gives 2.
    const ParameterPoint previous = beforeFirst ? ParameterPoint{0.0f, defaultValue} : points[mid];
    const ParameterPoint next = beforeFirst ? points[0] : points[mid + 1];
    // Channel 0 moves in steps even on an interpolating track: it holds the earlier value and is
    // not blended.
    if (channel == 0) {
        *out = previous.value;
        return true;
    }
    if (next.frame - previous.frame <= 0.0f) return previous.value != 0.0f;
    *out = Between(previous, next, frame);
    // Rounding down makes 2.9 into 2 and -0.5 into -1. Values that were not blended have returned
    // before this.
    if (integer) *out = std::floor(*out);
    return true;
}

bool CSequenceParameterTrack::GetValue(int32_t channel, float frame, float length, float* out)
{
    // Refusing leaves the output alone, and SequenceAudioEffectTrack_Apply counts on that to keep
    // a parameter's current value.
    if (FindTag(TRACK_TAG_DISABLE) != nullptr) return false;
    IKeyframeStore* own = GetKeyframeStore();
    if (own == nullptr || own->GetKeyframeCount() == 0) return false;
    return Evaluate(channel, frame, length, out);
}

uint32_t ColourTrack_PackComponent(float value)
{
    const double scaled = static_cast<double>(value) * 255.0;
    // Truncated towards zero and read as an unsigned word: a negative
    // component wraps round to a large number and so gives 255.
    if (!(scaled > -2147483648.0 && scaled < 4294967296.0)) return 255;
    // The signed 64-bit step is needed because casting a negative double straight to an unsigned
    // type is undefined. 0.5 gives 127, 1.2 gives 306 and is cut to 255, and -0.1 gives -25, which
    // wraps to 4294967271 and is cut to 255. A NaN has already failed the range test above.
    const auto word = static_cast<uint32_t>(static_cast<int64_t>(scaled));
    return std::min(word, 255u);
}

bool ColourTrack_GetValue(CSequenceParameterTrack* track, float frame, float length, uint32_t* out)
{
    if (track == nullptr || out == nullptr || track->m_type != TRACK_COLOUR) return false;
    if (track->FindTag(TRACK_TAG_DISABLE) != nullptr) return false;
    IKeyframeStore* own = track->GetKeyframeStore();
    if (own == nullptr || own->GetKeyframeCount() == 0) return false;
    uint32_t components[4];
    // The colour is written only once all four channels have given a value. The packing matches
    // the byte order PlainValue reads, with channel 1 lowest and channel 0 highest.
    for (int32_t channel = 0; channel < 4; ++channel) {
        float value = 1.0f;
        if (!track->Evaluate(channel, frame, length, &value)) return false;
        components[channel] = ColourTrack_PackComponent(value);
    }
    *out = components[0] << 24 | components[3] << 16 | components[2] << 8 | components[1];
    return true;
}
