// A clip mask's mask or subject replaced: the new track takes the old one's
// place among the parent's sub-tracks, or joins them in front.
#include "runner/core/gc/gc.h"
#include "runner/sequence/sequence_track.h"

void SequenceTrack_ReplaceSubTrack(CSequenceBaseTrack* parent, CSequenceBaseTrack* track, int32_t kind)
{
    if (parent == nullptr || track == nullptr) return;
    CSequenceBaseTrack* old = parent->m_pFirstSubTrack;
    while (old != nullptr && old->m_type != kind) old = old->m_pNext;
    if (old == track) return;
    // Linked into two places at once, a track would join the lists into a loop.
    SequenceTrackList_Unlink(track);
    track->m_pParent = parent;
    GC_WriteBarrier(track, parent);
    if (old != nullptr) {
        track->m_pPrevious = old->m_pPrevious;
        track->m_pNext = old->m_pNext;
        if (old->m_pPrevious != nullptr) {
            old->m_pPrevious->m_pNext = track;
            GC_WriteBarrier(old->m_pPrevious, track);
            GC_WriteBarrier(track, old->m_pPrevious);
        } else {
            parent->m_pFirstSubTrack = track;
        }
        if (old->m_pNext != nullptr) {
            old->m_pNext->m_pPrevious = track;
            GC_WriteBarrier(old->m_pNext, track);
            GC_WriteBarrier(track, old->m_pNext);
        }
        // The last end must not keep a track that left the list: the
        // collector no longer reaches it through the list.
        if (parent->m_pLastSubTrack == old) parent->m_pLastSubTrack = track;
        old->m_pPrevious = nullptr;
        old->m_pNext = nullptr;
    } else {
        SequenceTrackList_PushFront(&parent->m_pFirstSubTrack, &parent->m_pLastSubTrack, track, parent);
    }
    GC_WriteBarrier(parent, track);
}
