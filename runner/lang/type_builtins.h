// The type, method and weak-reference built-ins: what a value is (the is_*
// tests, typeof, instanceof, is_instanceof), 64-bit integers, method values
// (method, method_call, method_get_index, method_get_self) and weak
// references (weak_ref_create, weak_ref_alive, weak_ref_any_alive); and the
// routines other code asks: the function id of a method and whether a
// reference value names something that exists.
//
// The type tests read only the kind word, and for objects the object kind:
// they never convert.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/routines.h"

class CScriptRef;
class OVObjectBase;
struct RValue;

// The function id of a method value: 100000 + script index for a method of a
// script (bytecode or compiled), the built-in index for a native function
// object, -1 when nothing matches or the value holds no method.
int32_t Method_GetIndex(const RValue* method);

// Whether a reference value of that type code and index names something that
// exists. Type codes it does not check, -1 among them, are valid.
bool Ref_IsValid(uint32_t typeCode, int32_t index);

// Function id -> the unbound method `method` made for it. Every id made into
// an unbound method once yields that same object for the rest of the run.
using MethodCache = CHashMap<int32_t, CScriptRef*, IdKeyTraits>;
extern MethodCache* g_MethodCache;

// --- the routines, named by the built-in registry ---

void F_IsBool(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsReal(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsNumeric(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsUndefined(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsInt32(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsInt64(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsPtr(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsStruct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsCallable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// What is_callable answers: a method, or a number naming a script or built-in.
bool Value_IsCallable(const RValue* value);
void F_IsHandle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsMethod(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsNaN(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsInfinity(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Typeof(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Instanceof(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsInstanceof(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Int64(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Also the way runner code turns a function id into a method: two arguments,
// undefined and the id (Method_NewUnbound).
void F_Method(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MethodGetIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MethodGetSelf(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void F_WeakRefCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WeakRefAlive(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WeakRefAnyAlive(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
