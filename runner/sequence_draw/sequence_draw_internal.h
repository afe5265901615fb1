// What the sequence drawing files share: the node colour, the world matrix
// composed for a draw, and the kinds drawn through the stencil.
#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class TrackEvalNode;
struct CLayerSequenceElement;
struct TrackEvalValues;

// The element's colour times the node's summed colour terms, each channel
// clamped to 0..255 (0x00BBGGRR), and its alpha likewise clamped to 0..1.
uint32_t SequenceDraw_Colour(const CLayerSequenceElement* element, const TrackEvalValues& values, float* alpha);

// world := matrix x world until the scope ends.
class SequenceWorldScope {
public:
    explicit SequenceWorldScope(const float matrix[16]);
    ~SequenceWorldScope();
    SequenceWorldScope(const SequenceWorldScope&) = delete;
    SequenceWorldScope& operator=(const SequenceWorldScope&) = delete;

private:
    float m_saved[16];
};

void SeqTrack_DrawClipMask(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                           float previousHead, float direction, CSequence* sequence);
void SeqTrack_DrawText(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                       CSequence* sequence);
