// Taking a track out of the list it is in before game code puts it in another.
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Moves the ends an owner keeps off the track.
void LeaveEnds(CSequenceBaseTrack** first, CSequenceBaseTrack** last, const CSequenceBaseTrack* track)
{
    if (*first == track) *first = track->m_pNext;
    if (*last == track) *last = track->m_pPrevious;
}

}  // namespace

bool SequenceTrackList_Contains(const CSequenceBaseTrack* first, const CSequenceBaseTrack* track)
{
    for (const CSequenceBaseTrack* at = first; at != nullptr; at = at->m_pNext)
        if (at == track) return true;
    return false;
}

void SequenceTrackList_Unlink(CSequenceBaseTrack* track)
{
    if (track->m_pParent != nullptr)
        LeaveEnds(&track->m_pParent->m_pFirstSubTrack, &track->m_pParent->m_pLastSubTrack, track);
    if (track->m_pPrevious == nullptr || track->m_pNext == nullptr) {
        for (int32_t i = 0; i < SequenceManager::s_sequenceLength; ++i) {
            CSequence* sequence = SequenceManager::s_sequences[i];
            if (sequence != nullptr) LeaveEnds(&sequence->m_pFirstTrack, &sequence->m_pLastTrack, track);
        }
    }
    if (track->m_pPrevious != nullptr) track->m_pPrevious->m_pNext = track->m_pNext;
    if (track->m_pNext != nullptr) track->m_pNext->m_pPrevious = track->m_pPrevious;
    track->m_pNext = nullptr;
    track->m_pPrevious = nullptr;
}
