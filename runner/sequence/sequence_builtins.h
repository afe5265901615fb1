// The sequence built-ins of the resource group: sequences reached by number,
// name or object, their settings and tracks; tracks reached by id or object;
// keyframes, key data and tracks made anew; and the objects a sequence
// instance's instance tracks make, overridden.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/routines.h"

class CAnimCurve;
class CSequence;
class CSequenceBaseTrack;
struct RValue;

// A sequence object; a sequence's name (the first in slot order); else a
// sequence reference or number, checked against the table (an invalid one is
// reported). Null when the argument names no sequence.
CSequence* Sequence_ResolveArg(const RValue* args, int32_t index);
// A track object, else a track id; null when no live track has it.
CSequenceBaseTrack* SequenceTrack_ResolveArg(const RValue* args, int32_t index);
// The first curve the track owns whose index is the id; null when none.
CAnimCurve* SequenceTrack_FindEmbeddedCurve(const CSequenceBaseTrack* track, int32_t curveId);
// Appends the object indexes the instance keys of the sequence name (its
// nested sequences' and sub-tracks' included) that the list does not hold
// yet, in order of discovery. A sequence already on the walk's path (one
// nesting itself) is not entered again, nor one already walked whole.
void Sequence_CollectObjects(CSequence* sequence, std::vector<int32_t>* objects);

void F_SequenceCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceLength(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceFps(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceLoopmode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetLength(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetFps(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetLoopmode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetTracks(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceGetObjects(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Tracks (sequence_track_builtins.cpp).
void F_SequenceTrackGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackGetType(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackGetAnimcurves(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackGetNumKeyframes(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackGetKeyframe(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackGetTracks(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Objects made anew, and the instance override (sequence_new_builtins.cpp).
void F_SequenceKeyframeNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceKeyframedataNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceTrackNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SequenceInstanceOverrideObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Shared by the three files: the count check (the message when it fails),
// and a new array of count cleared values as the result.
bool SequenceBuiltin_CountIs(int32_t argc, int32_t wanted, const char* message);
