// Track evaluation: the key under a time, a track's parameter values written
// into its node, the node's transform, and what instance tracks do to the
// instances they drive.
#pragma once

#include <cstdint>

class CKeyframeBase;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class CSequenceParameterTrack;
class CTrackKeyBase;
class IKeyframeStore;
class TrackEvalNode;
struct CLayerSequenceElement;
struct TrackEvalValues;

// x when y <= 0 or 0 <= x < y, else x wrapped into [0, y).
float Sequence_WrapFloat(float x, float y);

// The index of the key whose span covers t (a stretched key lasts to the
// next key's start, the last one for ever); a last key that ends exactly at
// the sequence's length also covers t = length. -1 when none.
int32_t KeyframeStore_FindKeyAt(IKeyframeStore* store, float t, float length);
// A key's length as drawing and messages use it: a stretched key's is the
// distance to the next key (to the length for the last) less one.
float KeyframeStore_GetKeyLength(IKeyframeStore* store, int32_t index, float length);
// The keyframe at an index of the store, null outside it.
CKeyframeBase* KeyframeStore_Key(IKeyframeStore* store, int32_t index);
// The first filled channel of the key, or null.
CTrackKeyBase* TrackKey_FirstChannelEntry(CKeyframeBase* key);

// False when the track carries a disable (or, for visibility, invisible) tag.
bool SequenceTrack_IsEnabled(CSequenceBaseTrack* track);
bool SequenceTrack_IsVisible(CSequenceBaseTrack* track);

// Writes the values of the track's parameter sub-tracks at the head into the
// node, with its set and override masks; the inherited mask names the
// parameters an overriding track above does not hold.
void SequenceTrack_ApplyParameterTracks(CSequenceBaseTrack* track, float head, float length, TrackEvalValues* node,
                                        uint32_t inheritedMask);
// matrix = matrix x T(-origin) x S(scale) x Rz(rotation) x T(x, y), row vectors.
void SequenceTrack_BuildTransform(float matrix[16], float x, float y, float xScale, float yScale, float rotation,
                                  float xOrigin, float yOrigin);
// The area under a channel's points between from and to, never below 0;
// false when the track is disabled or the channel has no points.
bool SequenceParameterTrack_IntegrateChannel(CSequenceParameterTrack* track, int32_t channel, float from, float to,
                                             float* out);
// The last track of the parameter track's chain of links (itself when unlinked).
CSequenceParameterTrack* SequenceParameterTrack_LinkTarget(CSequenceParameterTrack* track);

// Shows, places and animates the instance of the key under the head; the
// instances of the other keys are hidden.
void SequenceInstanceTrack_Evaluate(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalValues* node, const float world[16], CSequenceBaseTrack* track,
                                    float head);

// A graphic track: the sprite of the key under the head (its origin added to
// the node's unless game code set that), and the messages of the sprite's
// own sequence queued. Before the matrix.
void SequenceGraphicTrack_Evaluate(TrackEvalValues* node, CSequenceInstance* instance, CSequenceBaseTrack* track,
                                   float fps, float headDirection, float previousHead, float head, float length);
// A text track under a key switches the node's text effects on from the
// effect parameters present.
void SequenceTextTrack_Evaluate(TrackEvalValues* node, CSequenceBaseTrack* track, float head, float length);
// A particle track under a key moves its system (made by the drawing) with
// the world matrix, bursts its burst emitters again when the head wrapped
// this step, and advances it a step.
void SequenceParticleTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* node,
                                    const float world[16], CSequenceBaseTrack* track, float head);

// A sequence track: the nested sequence of the key under the head adds its
// origin to the node before the matrix (pass 0) and is evaluated as the
// node's children after it (pass 1), unless it is already on the path.
void SequenceSequenceTrack_Evaluate(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, float world[16], CSequenceBaseTrack* track, float head,
                                    float previousHead, float headDirection, int32_t pass, bool changed);
