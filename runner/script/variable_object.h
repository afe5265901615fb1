// A variable read on an object: the form every read by target ends in, and
// the one the object model's own readers use. A per-instance built-in on an
// instance goes to the row's getter; otherwise the object's own cell, then
// its prototypes'.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// The static-variable struct of the bytecode unit that is running, or null:
// a read that finds nothing along an object's prototype chain ends there.
extern OVObjectBase* g_pRunningCodeStatics;

// index is ARRAY_INDEX_NO_INDEX for the whole variable; grow is handed to
// Value_GetIndexed. Nothing found: out becomes unset and the result is false,
// unless forWrite makes a new cell holding an empty array. True when a value
// was produced into out.
bool Variable_GetOnObject(OVObjectBase* object, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
