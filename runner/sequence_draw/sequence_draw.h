// Sequence elements drawn during the layer walk: the sequence placed in the
// room, its tracks walked in order with the evaluation nodes beside them,
// and each drawable kind drawn under its node's matrix: sprites, instances,
// nested sequences, clip masks (through the stencil), texts and particle
// systems.
#pragma once

#include <cstdint>

class CLayer;
class CSequence;
class CSequenceBaseTrack;
class TrackEvalNode;
struct CLayerSequenceElement;

// The element's sequence instance brought up to date and drawn.
void SequenceDraw_Element(const float rect[4], CLayer* layer, CLayerSequenceElement* element);

// A sequence's tracks with their nodes; the sequence's origin is taken off
// unless it is nested (a nested sequence's origin is in its track's node).
void Sequence_DrawTracks(CLayerSequenceElement* element, TrackEvalNode* nodes, float head, float previousHead,
                         float direction, CSequence* sequence, bool nested);
void Sequence_DrawTrackList(CLayerSequenceElement* element, TrackEvalNode* nodes, float head, float previousHead,
                            float direction, CSequenceBaseTrack* tracks, CSequence* sequence);

// The levels of clipping (clip masks and clipped texts) open: 0 between draws.
int32_t SequenceDraw_ClipLevel();
