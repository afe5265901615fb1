// The parameter rows of audio-effect tracks: those of the effect bound to
// the track, or, for a bus track, of its audio track's bus.
#include "runner/sequence/sequence_pending.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr int32_t kBusSubType = 34;

}  // namespace

bool AudioEffectTrack_ParameterRow(const CSequenceParameterTrack* track, int32_t channel, float* defaultValue,
                                   bool* integer)
{
    if (track == nullptr || track->m_type != TRACK_AUDIO_EFFECT || g_SequenceServiceHooks.effectParameterRow == nullptr)
        return false;
    const bool bus = track->m_subType == kBusSubType;
    OVObjectBase* holder = nullptr;
    if (bus) {
        const CSequenceBaseTrack* parent = track->m_pParent;
        if (parent == nullptr || parent->m_type != TRACK_AUDIO) return false;
        holder = static_cast<const CSequenceAudioTrack*>(parent)->m_pBusStruct;
    } else {
        holder = static_cast<const CSequenceAudioEffectTrack*>(track)->m_pEffectStruct;
    }
    if (holder == nullptr) return false;
    return g_SequenceServiceHooks.effectParameterRow(holder, bus, channel, defaultValue, integer);
}
