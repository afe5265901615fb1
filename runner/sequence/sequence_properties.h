// The script classes of sequences and sequence instances, the routines their
// properties share with the other sequence classes, and the room's list of
// sequences placed when it is read.
#pragma once

#include <cstdint>

class CRoom;
class CSequence;
class CSequenceInstance;
class OVObjectBase;
struct RValue;

// Makes each object a struct of its native class ("Sequence", "SequenceInstance").
void Sequence_MakeNativeClass(CSequence* sequence);
void SequenceInstance_MakeNativeClass(CSequenceInstance* instance);
// Forgets the classes' prototypes (a new run makes its own).
void SequenceClasses_Reset();
void SequenceInstanceClass_Reset();

// The result becomes a new array of count object values, element i referring
// to objects[i] (null ones included).
void Sequence_MakeObjectArray(RValue* result, OVObjectBase* const* objects, int32_t count);

// A room's sequence list (a count, then that many sequence indexes): one new
// layer "Sequence" at depth 0 holding an element for each index that names a
// sequence, in list order, their instances not yet made. Nothing for a null
// room or list, or a count below 1.
void Sequence_AddRoomSequences(CRoom* room, const int32_t* list);
