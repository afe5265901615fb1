// Making effects and reaching their parameters. An effect value is an object
// value holding an EffectInstance; its parameters are members of its host.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// A new effect of that name into raw storage: its description's filter (its
// shader must exist) or script effect (its script must exist), with the
// parameters at their defaults. False, the value undefined, when none could
// be made.
bool FX_Create(const char* name, RValue* out);
// The value holds an EffectInstance.
bool FX_IsEffect(const RValue* value);
// The effect's host, null for any other value.
OVObjectBase* FX_GetHostObject(const RValue* value);
// Calls the host's member of that name when it is a method; nothing otherwise.
void FX_CallMethod(OVObjectBase* host, const char* method, int32_t argc, RValue* args);

// Every parameter with defaults set on the host to them: several values as an
// array, one as itself; floats as reals, ints and bools as 32-bit integers,
// a sampler as the index of the sprite it names (-1 for none).
void FX_ApplyDefaults(const RValue* effect);
// One parameter set from raw values of a type (float: floats; int: int32s;
// bool: bytes; sampler: texts), as room data gives them.
void FX_SetParameterRaw(const RValue* effect, const char* name, int32_t type, int32_t count, const void* values);
// A new array of the parameter names in description order (raw storage).
void FX_GetParameterNames(const RValue* effect, RValue* out);
// The host's member, only for a name that is one of the parameters
// (case-sensitive); false, out untouched, otherwise.
bool FX_GetParameter(const RValue* effect, const char* name, RValue* out);
// A new struct of class "EffectParameterObject" with a copy of each
// parameter's value (raw storage).
void FX_GetParameters(const RValue* effect, RValue* out);
// Sets a known parameter to a copy of the value; false for an unknown name.
bool FX_SetParameter(const RValue* effect, const char* name, const RValue* value);
// Sets every parameter whose name the struct holds.
void FX_SetParameters(const RValue* effect, OVObjectBase* values);
// Any member of the host, null when it has none.
RValue* FX_GetMember(const RValue* effect, const char* name);
// A member of an object by name; found tells whether it exists.
RValue* FX_LookupMember(OVObjectBase* object, const char* name, bool* found);

// Forgets the parameter structs' shared prototype (the collector frees it).
void FX_EffectsReset();
