// Typed readers of built-in arguments.
//
// Built-ins never inspect argument kinds themselves: each argument is read
// through one of these getters, which accepts the kinds that make sense,
// converts them, and reports anything else through Error_Show naming the
// running built-in. The fallback result matters only while errors are
// suppressed or before the game is loaded.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;
struct RefArray;

double Arg_GetReal(const RValue* args, int32_t index);
float Arg_GetFloat(const RValue* args, int32_t index);
int32_t Arg_GetInt32(const RValue* args, int32_t index);
uint32_t Arg_GetUInt32(const RValue* args, int32_t index);
int64_t Arg_GetInt64(const RValue* args, int32_t index);
bool Arg_GetBool(const RValue* args, int32_t index);
// A string's own text, or the value's text form in the per-frame nursery.
const char* Arg_GetString(const RValue* args, int32_t index);
void* Arg_GetPtr(const RValue* args, int32_t index);
int64_t Arg_GetPtrOrNumber(const RValue* args, int32_t index);
OVObjectBase* Arg_GetStruct(const RValue* args, int32_t index);
RefArray* Arg_GetArray(const RValue* args, int32_t index, bool mustBeMutable = false);
// Something callable: the argument itself when it is a method, else a new
// unbound method (in the nursery) for a built-in or script id.
RValue* Arg_GetMethod(RValue* args, int32_t index, CInstance* self, CInstance* other);

// A reference of the given type: the whole payload (index in the low 32 bits);
// a plain number is taken as an index of that type.
int64_t Arg_GetRef(const RValue* args, int32_t index, uint32_t typeCode, bool quiet = false);
// The index, checked against 0..count-1 and, with a table, a non-null entry.
int32_t Arg_GetRefInRange(const RValue* args, int32_t index, uint32_t typeCode, int32_t count,
                          void* const* validTable = nullptr, bool skipCheck = false, bool quiet = false);
using RefValidator = bool (*)(int32_t index);
int32_t Arg_GetRefValidated(const RValue* args, int32_t index, uint32_t typeCode, RefValidator isValid,
                            bool skipCheck = false, bool quiet = false);

// Reports (and lets the built-in go on) when self is not an instance.
void Builtin_RequireInstance(CInstance* self);
// Reports when the value cannot name a script.
void Arg_CheckScriptRef(const RValue* value, const char* functionName);
