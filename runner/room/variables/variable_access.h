// Reading and writing variables by id: on an object, on what a target value
// names (compiled code), and on what a target number names (the bytecode
// machine). Target numbers: -1 self, -2 other, -3 all, -4 noone, -5 global,
// 0 to 99999 an object index (its instances and its descendants'), 100000
// and up an instance id.
//
// index is ARRAY_INDEX_NO_INDEX for the whole variable. forWrite asks a read
// to create what is missing, so that the caller can store into it; grow is
// handed to Value_GetIndexed.
#pragma once

#include <cstdint>

#include "runner/instance/object/object_variable_write.h"
#include "runner/script/variable_object.h"

class CInstance;
class OVObjectBase;
struct RValue;

// Lookup state the reports read; it describes the last failing lookup.
// Set by a lookup that found no instance (or object) for its target.
extern bool g_VariableNoInstance;

// --- reads: true when a value was produced into out ---------------------------------

// Each ends in Variable_GetOnObject (runner/script/variable_object.h).

// Compiled code's read. A failure is reported.
bool Variable_GetOnValue(RValue* target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
// Compiled code's read where -1 and -2 stand for self and other.
bool Variable_GetOnValueSelfOther(RValue* target, int32_t id, int32_t index, RValue* out, CInstance* self,
                                  CInstance* other);
// The target-number form behind Variable_GetOnValue: a missing or dead
// instance, or an object without live instances, reads nothing and is no failure.
bool Variable_GetOnTargetId(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
bool Variable_GetOnObjectIndexSilent(int32_t objectIndex, int32_t id, int32_t index, RValue* out, bool forWrite,
                                     bool grow);
// The bytecode machine's forms: a target that names nothing fails (false,
// the no-instance flag set) without a report; Checked reports it.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
bool Variable_GetOnObjectIndex(int32_t objectIndex, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
bool Variable_GetOnTargetChecked(int32_t target, int32_t id, int32_t index, RValue* out);

// What the target names, for messages: its object's name, "accessor",
// "function", "struct" or a class name; "<unknown_object>" (with the
// no-instance flag set) when it names nothing or nothing with a name.
const char* Variable_TargetTypeName(CInstance* self, CInstance* other, int32_t target);

// --- writes ----------------------------------------------------------------------

// Each but Variable_SetOnValue's direct writes ends in Variable_SetOnObject
// (runner/instance/object/object_variable_write.h).

// Compiled code's write: an object, or every live instance the target names,
// written straight into their cells (no built-in setters, no guards).
void Variable_SetOnValue(RValue* target, int32_t id, int32_t index, RValue* value);
bool Variable_SetOnTargetAll(int32_t target, int32_t id, int32_t index, RValue* value);
// A number target through Variable_SetOnTarget, an object through Variable_SetOnObject.
bool Variable_SetOnValueEx(RValue* target, int32_t id, int32_t index, RValue* value);
// The bytecode machine's write, through Variable_SetOnObject for every
// instance; a target that names no instance is reported. The result is the
// last write's.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t index, RValue* value);
