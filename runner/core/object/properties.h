// Members by name under the scripting language's rules: attributes
// (enumerable, configurable, writable in the flags word of a member's value),
// extensible and non-extensible objects, accessor members, and the three
// property hooks every object uses (its own or the nearest of its prototypes').
//
// Lookups hand out the member's cell bit for bit: out borrows it and no count
// changes. Names are given their instance variable ids, so a lookup of a name
// never seen before adds it to the instance-name table.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

constexpr uint32_t MEMBER_ENUMERABLE = 0x1;
constexpr uint32_t MEMBER_CONFIGURABLE = 0x2;
constexpr uint32_t MEMBER_WRITABLE = 0x4;
constexpr uint32_t MEMBER_ATTRIBUTES = 0x7;

// Status of a define hook.
enum DefineStatus : int32_t {
    DEFINE_REFUSED = 0,
    DEFINE_DONE = 1,
    DEFINE_REFUSED_THROW = 2,  // refused with the throw flag set
};

// --- the default hooks -------------------------------------------------------------

// out becomes the member's cell, or unset.
void Object_DefaultGetHook(OVObjectBase* object, RValue* out, const char* name);
// The value's flags word carries the wanted attributes.
int32_t Object_DefaultDefineHook(OVObjectBase* object, const char* name, RValue* value, bool throwFlag);
// out becomes a bool: whether the member is gone.
void Object_DefaultDeleteHook(OVObjectBase* object, RValue* out, const char* name, bool strict);
// Gives the object the three default hooks.
void Object_SetDefaultHooks(OVObjectBase* object);

// The hook of each kind an object uses: its own, else the nearest prototype's; null when none.
ObjectGetHook Object_NearestGetHook(const OVObjectBase* object);
ObjectDefineHook Object_NearestDefineHook(const OVObjectBase* object);

// --- lookups and writes ------------------------------------------------------------

// The object's own member (out unset when there is none, or no get hook).
void JS_GetOwnProperty(OVObjectBase* object, RValue* out, const char* name);
// The first member found on the object or along its prototype chain.
void JS_GetProperty(OVObjectBase* object, RValue* out, const char* name);
// JS_GetProperty with an accessor replaced by its getter's result (undefined
// without a getter). Unlike the lookups, out (raw storage) receives a counted
// value of its own, which the caller releases.
void JS_GetPropertyValue(OVObjectBase* object, RValue* out, const char* name);
bool JS_HasProperty(OVObjectBase* object, const char* name);

bool JS_CanPut(OVObjectBase* object, const char* name);
// A refused write changes nothing; with throwFlag it is reported ("NoMessage").
void JS_Put(OVObjectBase* object, RValue* value, const char* name, bool throwFlag);

// A member by name, or an element of an "Array" object by index, into out as
// a counted copy (raw storage). False when the value holds no object or a
// member is missing.
bool JS_GetIndexedMember(const RValue* objectValue, const RValue* key, RValue* out);

// Kinds must match; numbers compare as reals with NaN never the same, strings
// byte by byte, objects by identity; undefined and null are each themselves.
// Every other kind is never the same.
bool JS_SameValue(const RValue* x, const RValue* y);

// True for a name of decimal digits only; index receives its value (saturated).
bool Property_IsIndexName(const char* name, int64_t* index);
