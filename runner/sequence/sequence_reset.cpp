/*
 * Undoes what a run left in the sequence subsystem's shared state: the tables go first, then the
 * script classes, and last the track map, counters and path stack.
 */
#include "runner/sequence/sequence_reset.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/animcurve_properties.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_node_properties.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/sequence_track_properties.h"

void Sequence_Reset()
{
    Sequence_Shutdown();
    AnimCurveClasses_Reset();
    SequenceClasses_Reset();
    TrackKeyDataClasses_Reset();
    SequenceTrackClasses_Reset();
    TrackEvalNodeClass_Reset();
    // The map stays null until a track is made. It must be emptied along with the id counter, or
    // new tracks numbered from 0 would meet old entries.
    if (g_SequenceTrackMap != nullptr) g_SequenceTrackMap->Clear();
    g_NextTrackId = 0;
    g_SequenceChangeCounter = 1;
    MM_Free(g_SequencePath.entries);
    g_SequencePath = SequencePath{};
}
