// Sequence tracks: the sequence a key nests plays inside the key, its head
// the outer head measured from the key's start, scaled by the ratio of the
// playback speeds and folded by its own playback mode; its tracks become
// children of the sequence track's node. A sequence already on the path (one
// that nests itself, directly or through others) is not entered again.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/gc/gc.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

// The nested head folded by the nested sequence's playback mode.
void Fold(const CSequence* nested, float* head, float* direction)
{
    // Both results are changed in place, and the direction is touched only by ping-pong; the other
    // modes keep what the caller worked out.
    const float length = nested->m_length;
    switch (nested->m_playbackMode) {
    case SEQUENCE_PLAY_ONCE: *head = *head <= 0.0f ? 0.0f : std::min(*head, length); return;
    case SEQUENCE_LOOP:
        if (*head < 0.0f || *head >= length) *head = Sequence_WrapFloat(*head, length);
        return;
    case SEQUENCE_PING_PONG: {
        // A head still on its first forward pass, or a sequence without length, keeps its head and
        // direction.
        if (length <= 0.0f || (*head >= 0.0f && *head < length)) return;
        const float h = std::fabs(*head);
        // Whole lengths travelled decide the direction. With length 60, a head of 70 has made 1
        // bounce, so the wrapped 10 is mirrored to 50 and runs backwards; a head of 150 has made
        // 2, so it stands at 30 and runs forwards.
        const double bounces = std::trunc(static_cast<double>(h) / length);
        *head = Sequence_WrapFloat(h, length);
        if (std::fmod(bounces, 2.0) != 0.0) {
            *head = length - *head;
            *direction = -1.0f;
        } else {
            *direction = 1.0f;
        }
        return;
    }
    default: return;
    }
}

}  // namespace

void SequenceSequenceTrack_Evaluate(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, float world[16], CSequenceBaseTrack* track, float head,
                                    float previousHead, float headDirection, int32_t pass, bool changed)
{
    TrackEvalValues& values = node->m_values;
    // Cleared on each call, so a node whose head stands in no key does not go on showing the
    // sequence of an earlier one.
    values.nestedSequence = nullptr;
    values.nestedSequenceId = -1;
    IKeyframeStore* store = track->ResolveKeyframeStore();
    if (store == nullptr) return;
    auto* keys = static_cast<CKeyFrameStoreBase*>(store);
    float speed = sequence->m_playbackSpeed;
    float direction = headDirection;
    // The sign of the speed moves into the direction, so the range search gets a speed that is not
    // negative: speed -2 with direction 1 becomes 2 and -1.
    if (speed < 0.0f) {
        speed = -speed;
        direction = -direction;
    }
    int32_t first[2] = {-1, -1};
    int32_t last[2] = {-1, -1};
    if (!store->GetKeyframeRanges(sequence->m_playbackMode, speed, sequence->m_length, previousHead, head, direction,
                                  first, last, 0, 0))
        return;
    const float whole = std::trunc(head);
    for (int32_t r = 0; r < 2; ++r) {
        if (first[r] == -1) continue;
        for (int32_t k = std::max(first[r], 0); k <= last[r] && k < keys->m_count; ++k) {
            CKeyframeBase* key = keys->m_pKeyframes[k];
            auto* data = static_cast<CSequenceTrackKey*>(TrackKey_FirstChannelEntry(key));
            if (data == nullptr) continue;
            CSequence* nested = SequenceManager::GetSequence(data->m_sequenceIndex);
            if (nested == nullptr || SequencePath_Contains(nested)) continue;
            const float start = key->m_key;
            float span = key->m_length;
            // A stretched key lasts until the next key starts, and the last one until the outer
            // sequence ends: a key at 20 followed by one at 50 spans 30.
            if (key->m_stretch != 0)
                span = k + 1 < keys->m_count ? keys->m_pKeyframes[k + 1]->m_key - start : sequence->m_length - start;
            // The test uses the head without its fraction, and the end is exclusive: a key at 10
            // with span 5 plays for heads from 10 up to, but not at, 15.
            if (!(start <= whole && whole < start + span)) continue;
            // Path keys taken inside the nested walk include these three entries. The three pops
            // below must balance them, so no early exit may come between.
            SequencePath_Push(key);
            SequencePath_Push(data);
            SequencePath_Push(nested);
            // Pass 0 only adds the nested origin, skipping an axis that game code has set; the
            // other pass evaluates the nested tracks.
            if (pass == 0) {
                if ((values.originFlags & 1) == 0) values.xorigin += nested->m_xOrigin;
                if ((values.originFlags & 2) == 0) values.yorigin += nested->m_yOrigin;
            } else {
                values.nestedSequenceId = nested->m_index;
                values.nestedSequence = nested;
                GC_WriteBarrier(node, nested);
                // Both heads are held inside the key before its start is taken off, so a previous
                // head of 8 in a key starting at 10 becomes 0.
                float localHead = std::clamp(head, start, start + span) - start;
                float localPrevious = std::clamp(previousHead, start, start + span) - start;
                float scale = 1.0f;
                if (sequence->m_playbackSpeed != 0.0f) {
                    scale = nested->m_playbackSpeed;
                    // An outer speed of 30 and a nested speed of 60 give 2 nested frames for each
                    // outer one. With an outer speed of 0 the scale stays 1, which avoids dividing
                    // by it.
                    if (sequence->m_playbackSpeedType == 0) scale /= sequence->m_playbackSpeed;
                }
                localHead *= scale;
                localPrevious *= scale;
                float nestedDirection = previousHead > head ? -1.0f : 1.0f;
                Fold(nested, &localHead, &nestedDirection);
                SequenceManager::EvaluateTrackList(element, nested, instance, &node->m_pFirstChild, node, world, track,
                                                   nested->m_pFirstTrack, localHead, localPrevious, nestedDirection,
                                                   changed);
            }
            SequencePath_Pop();
            SequencePath_Pop();
            SequencePath_Pop();
        }
    }
}
