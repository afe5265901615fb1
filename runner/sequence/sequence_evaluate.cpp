// The evaluation walk: each driving track of a list gets the node at its
// position in the chain, its parameters when the head moved (or a parent
// forces it), its local matrix composed with the parent's, and its kind's
// step; sub-tracks follow as a list of their own.
#include <cmath>
#include <cstring>
#include <limits>

#include "runner/core/gc/gc.h"
#include "runner/core/frame_timing.h"
#include "runner/gfx/matrices.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Tracks of these kinds get no node in the walk. The range test counts every kind numbered between
// TRACK_REAL and TRACK_STRING, so a driving kind must not be given a number in there.
bool IsParameterKind(int32_t type)
{
    return (type >= TRACK_REAL && type <= TRACK_STRING) || type == TRACK_AUDIO_EFFECT;
}

CKeyFrameStoreBase* Keys(IKeyframeStore* store) { return static_cast<CKeyFrameStoreBase*>(store); }

// How long the key at the index lasts: its length, or to the next key when
// stretched (for ever for the last).
float Span(const CKeyFrameStoreBase* keys, int32_t index)
{
    const CKeyframeBase* key = keys->m_pKeyframes[index];
    if (key->m_stretch == 0) return key->m_length;
    if (index + 1 < keys->m_count) return keys->m_pKeyframes[index + 1]->m_key - key->m_key;
    // An infinite span lets Covers accept any time from the key's start onwards.
    return std::numeric_limits<float>::infinity();
}

// The end is exclusive: a key at 10 lasting 5 covers 10 up to but not including 15, so a key
// starting at 15 takes over without overlap.
bool Covers(const CKeyFrameStoreBase* keys, int32_t index, float t)
{
    const float start = keys->m_pKeyframes[index]->m_key;
    return start <= t && t < start + Span(keys, index);
}

// The parameters a child takes from its parent: colours by product and sum,
// gain, pitch, falloff and image speed by product, image index by sum; a
// parameter only the parent has is taken as it is. A parameter only the child
// has still combines with whatever the parent's field holds.
void Inherit(TrackEvalValues& node, const TrackEvalValues& parent)
{
    // The node's own bits are saved before the mask is widened; afterwards they could not be told
    // from the parent's.
    const uint64_t own = node.setMask;
    const uint64_t parentOnly = parent.setMask & ~own;
    // All the parent's bits are taken over, including those with no rule below, whose fields keep
    // the node's value. The node's children then see the mask of the whole line above them.
    node.setMask = own | parent.setMask;
    const auto combine = [&](int32_t bit, auto&& take, auto&& mix) {
        const uint64_t mask = uint64_t{1} << bit;
        if ((parentOnly & mask) != 0)
            take();
        else if ((own & mask) != 0)
            mix();
    };
    // The first argument of each call is the parameter's bit number in setMask and must fit the
    // fields handled beside it. With gain 0.5 in both child and parent the child ends at 0.25;
    // with image index 2 and 3 it ends at 5.
    combine(
        10, [&] { std::memcpy(node.colorMultiply, parent.colorMultiply, sizeof node.colorMultiply); },
        [&] {
            for (int32_t i = 0; i < 4; ++i) node.colorMultiply[i] *= parent.colorMultiply[i];
        });
    combine(
        9, [&] { std::memcpy(node.colorAdd, parent.colorAdd, sizeof node.colorAdd); },
        [&] {
            for (int32_t i = 0; i < 4; ++i) node.colorAdd[i] += parent.colorAdd[i];
        });
    combine(5, [&] { node.gain = parent.gain; }, [&] { node.gain *= parent.gain; });
    combine(6, [&] { node.pitch = parent.pitch; }, [&] { node.pitch *= parent.pitch; });
    combine(7, [&] { node.falloff = parent.falloff; }, [&] { node.falloff *= parent.falloff; });
    combine(17, [&] { node.imageSpeed = parent.imageSpeed; }, [&] { node.imageSpeed *= parent.imageSpeed; });
    combine(18, [&] { node.imageIndex = parent.imageIndex; }, [&] { node.imageIndex += parent.imageIndex; });
}

}  // namespace

float Sequence_WrapFloat(float x, float y)
{
    // A range of zero or less cannot be wrapped into, so x comes back unchanged.
    if (y <= 0.0f || (x >= 0.0f && x < y)) return x;
    // fmod keeps the sign of x, so the range is added and wrapped again: for y = 10, -3 gives -3,
    // then 7, and 23 gives 3, then 13, then 3.
    return std::fmod(std::fmod(x, y) + y, y);
}

// A binary search, so the keys must be sorted by start. It answers -1 for an empty store and for a
// time in a gap between keys.
int32_t KeyframeStore_FindKeyAt(IKeyframeStore* store, float t, float length)
{
    if (store == nullptr) return -1;
    const CKeyFrameStoreBase* keys = Keys(store);
    const int32_t count = keys->m_count;
    if (count == 0) return -1;
    int32_t lo = 0;
    int32_t hi = count;
    int32_t mid = count / 2;
    // Keys at 0, 10 and 20, each lasting 5, with t = 17: mid 1 starts early enough, so lo is 1;
    // mid 2 starts too late, so hi is 2; mid is 1 again and the loop ends. Key 1 stops at 15, so
    // the answer is -1.
    while (mid != lo) {
        if (Covers(keys, mid, t)) return mid;
        if (keys->m_pKeyframes[mid]->m_key <= t)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    // The loop ends before testing index 0, which is also the only index of a single-key store, so
    // this test is needed for it.
    if (Covers(keys, mid, t)) return mid;
    // A head standing exactly at the end still shows the last key.
    if (mid == count - 1 && t == length && keys->m_pKeyframes[mid]->m_key + Span(keys, mid) == length) return mid;
    return -1;
}

float KeyframeStore_GetKeyLength(IKeyframeStore* store, int32_t index, float length)
{
    if (store == nullptr) return 0.0f;
    const CKeyFrameStoreBase* keys = Keys(store);
    if (index < 0 || index >= keys->m_count) return 0.0f;
    const CKeyframeBase* key = keys->m_pKeyframes[index];
    // A stretched key's length is one less than the distance: a key at 10 with the next at 25
    // gives 14, and as the last key in a length of 60 it gives 49. An unstretched key gives its
    // stored length in full.
    if (key->m_stretch == 0) return key->m_length;
    if (index + 1 < keys->m_count) return keys->m_pKeyframes[index + 1]->m_key - key->m_key - 1.0f;
    return length - key->m_key - 1.0f;
}

CKeyframeBase* KeyframeStore_Key(IKeyframeStore* store, int32_t index)
{
    if (store == nullptr || index < 0 || index >= Keys(store)->m_count) return nullptr;
    return Keys(store)->m_pKeyframes[index];
}

CTrackKeyBase* TrackKey_FirstChannelEntry(CKeyframeBase* key)
{
    if (key == nullptr || key->m_pChannels == nullptr) return nullptr;
    CTrackKeyBase* first = nullptr;
    // The visit goes through all channels, so the lambda keeps the first entry it meets and
    // ignores the rest. "First" is the map's visiting order, not necessarily the lowest channel.
    key->m_pChannels->ForEach([&first](int32_t, CTrackKeyBase* data) {
        if (first == nullptr) first = data;
    });
    return first;
}

bool SequenceTrack_IsEnabled(CSequenceBaseTrack* track) { return track->FindTag(TRACK_TAG_DISABLE) == nullptr; }

bool SequenceTrack_IsVisible(CSequenceBaseTrack* track) { return track->FindTag(TRACK_TAG_INVISIBLE) == nullptr; }

// Tracks and nodes are walked side by side, with slot pointing at the link where the next node
// belongs. The matrix comes in as the parent's, is composed for each track in turn, and leaves
// with its incoming value.
void SequenceManager::EvaluateTrackList(CLayerSequenceElement* element, CSequence* sequence,
                                        CSequenceInstance* instance, TrackEvalNode** slot, OVObjectBase* owner,
                                        float matrix[16], CSequenceBaseTrack* parentTrack,
                                        CSequenceBaseTrack* firstTrack, float head, float previousHead,
                                        float headDirection, bool force)
{
    // The owner is a node only for a list of sub-tracks; for any other owner there is no parent to
    // inherit from.
    TrackEvalNode* parent = owner != nullptr && owner->m_objectKind == OBJECT_KIND_TRACK_EVAL_NODE
                                ? static_cast<TrackEvalNode*>(owner)
                                : nullptr;
    const float length = sequence->m_length;
    for (CSequenceBaseTrack* track = firstTrack; track != nullptr; track = track->m_pNext) {
        // A skipped track uses up no node, so enabling or disabling one shifts the nodes behind it
        // onto other tracks; the check of m_pTrack below repoints them.
        if (IsParameterKind(track->m_type) || !SequenceTrack_IsEnabled(track)) continue;
        // Balanced by the pop at the end of the pass, so nothing between the two may leave the
        // loop or continue it early.
        SequencePath_Push(track);
        TrackEvalNode* node = *slot;
        if (node == nullptr) {
            node = new TrackEvalNode(track);
            node->m_pParent = parent;
            // The collector is told of the new node with the owner as its holder, even when the
            // link being filled is a sibling's m_pNext.
            GC_WriteBarrier(owner, node);
            *slot = node;
        }
        if (node->m_pTrack != track) {
            node->m_pTrack = track;
            GC_WriteBarrier(node, track);
        }
        slot = &node->m_pNext;
        TrackEvalValues& values = node->m_values;

        // A head that has not moved skips the parameters and the local matrix, but the
        // composition, the kind's step and the sub-tracks still run on the stored values.
        const bool changed = force || values.lastHead != head;
        if (changed) {
            uint32_t inherited = 0xffffffffu;
            if (parent != nullptr) {
                const TrackEvalValues& above = parent->m_values;
                // A bit stays set where the parent has no value or has an override. With a parent
                // setMask of 0x60 and overrideMask of 0x20, bit 5 stays set and bit 6 is cleared.
                // Without a parent all 32 bits are set.
                inherited = static_cast<uint32_t>(~above.setMask | above.overrideMask);
            }
            // What this node held as an override last time is its own, not
            // one from above: only the parent's overrides carry over.
            values.overrideMask = parent != nullptr ? parent->m_values.overrideMask : 0;
            SequenceTrack_ApplyParameterTracks(track, head, length, &values, inherited);
            values.lastHead = head;
        }

        // These run before the local matrix is rebuilt, while the matrix argument is still the
        // parent's. A sequence track is called twice, with 0 here and with 1 once its own matrix
        // is composed.
        if (track->m_type == TRACK_GRAPHIC)
            SequenceGraphicTrack_Evaluate(&values, instance, track, static_cast<float>(g_RealFrameRate),
                                          headDirection, previousHead, head, length);
        else if (track->m_type == TRACK_SEQUENCE)
            SequenceSequenceTrack_Evaluate(element, sequence, instance, node, matrix, track, head, previousHead,
                                           headDirection, 0, changed);

        if (changed) {
            Matrix_Identity(values.matrix);
            SequenceTrack_BuildTransform(values.matrix, values.posx, values.posy, values.scalex, values.scaley,
                                         values.rotation, values.xorigin, values.yorigin);
            if (parent != nullptr) {
                // Unless bit 0 of the parent track's traits is set, the child is shifted by the
                // parent's origin: a local translation of 10 under an origin of 32 becomes 42.
                if (parentTrack == nullptr || (parentTrack->m_traits & 1) == 0) {
                    float offset[16];
                    Matrix_Identity(offset);
                    offset[12] = parent->m_values.xorigin;
                    offset[13] = parent->m_values.yorigin;
                    Matrix_Multiply(values.matrix, values.matrix, offset);
                }
                // Has to stay inside the changed branch: run again over the same values, it would
                // multiply the parent's gain and colours in a second time.
                Inherit(values, parent->m_values);
            }
        }

        // The copy serves as the input of a product written back into matrix, and later restores
        // it.
        float incoming[16];
        std::memcpy(incoming, matrix, sizeof incoming);
        Matrix_Multiply(matrix, values.matrix, incoming);

        // Each step gets the composed matrix except text, which takes none. Graphic tracks fall to
        // the default, as their step has already run.
        switch (track->m_type) {
        case TRACK_AUDIO:
            SequenceAudioTrack_Evaluate(sequence, instance, &values, matrix, track, head, previousHead,
                                        headDirection);
            break;
        case TRACK_SEQUENCE:
            SequenceSequenceTrack_Evaluate(element, sequence, instance, node, matrix, track, head, previousHead,
                                           headDirection, 1, changed);
            break;
        case TRACK_INSTANCE:
            SequenceInstanceTrack_Evaluate(element, sequence, instance, &values, matrix, track, head);
            break;
        case TRACK_TEXT: SequenceTextTrack_Evaluate(&values, track, head, length); break;
        case TRACK_PARTICLE: SequenceParticleTrack_Evaluate(sequence, instance, &values, matrix, track, head); break;
        default: break;
        }

        // The node becomes the owner, and its composed matrix the parent matrix, of the
        // sub-tracks. A change here is passed as force, since what they inherit may differ even if
        // their own head stands still.
        if (track->m_pFirstSubTrack != nullptr)
            EvaluateTrackList(element, sequence, instance, &node->m_pFirstChild, node, matrix, track,
                              track->m_pFirstSubTrack, head, previousHead, headDirection, changed);

        // Without this the next sibling would be placed relative to this track instead of to their
        // common parent.
        std::memcpy(matrix, incoming, sizeof incoming);
        SequencePath_Pop();
    }
}
