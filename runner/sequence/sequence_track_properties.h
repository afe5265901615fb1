// The script classes of tracks: the ten members every track shows, the
// interpolation mode of parameter tracks and the mask and subject of clip
// masks (sequence_track_properties.cpp).
#pragma once

#include <cstdint>

class OVObjectBase;

// The track classes, one prototype each.
enum SequenceTrackClass : int32_t {
    SEQUENCE_TRACK_CLASS_BASE,
    SEQUENCE_TRACK_CLASS_REAL,
    SEQUENCE_TRACK_CLASS_COLOUR,
    SEQUENCE_TRACK_CLASS_AUDIO_EFFECT,
    SEQUENCE_TRACK_CLASS_CLIPMASK,
    SEQUENCE_TRACK_CLASS_COUNT
};

// Makes the track a struct of the class.
void SequenceTrack_MakeNativeClass(OVObjectBase* track, SequenceTrackClass trackClass);
// Forgets the classes' prototypes (a new run makes its own).
void SequenceTrackClasses_Reset();
