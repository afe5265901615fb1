// Debug references (dbgref): handles that designate a place rather than a
// value (a variable of an object or struct, an element of an array, a
// member of a struct held in another place), so that a debug control reads
// and writes the live variable. A root holds its object weakly: once the
// object is destroyed the reference stops resolving, and nothing revives it.
// References live until the run ends; their slots are never reused.
// Main thread only.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
class CWeakRef;
class OVObjectBase;
struct RValue;

// No index: the whole variable.
constexpr int32_t DBGREF_NO_INDEX = INT32_MIN;

struct DbgRef {
    DbgRef* parent = nullptr;  // null for a root
    DbgRef* key = nullptr;     // a reference whose value is the index
    CWeakRef* target = nullptr;  // a root's object, held weakly
    int32_t variable = -1;
    int32_t index = DBGREF_NO_INDEX;
    char* name = nullptr;  // owned
};

// What the references ask of the instance layer above; filled where
// variables are written (runner/instance/object/object_variable_write.cpp).
// Left empty, nothing is written and no object counts as destroyed.
struct DbgRefHooks {
    bool (*setOnObject)(OVObjectBase* object, int32_t variable, int32_t index, RValue* value) = nullptr;
    // An instance that was destroyed, though its memory may not be freed yet.
    bool (*destroyed)(const OVObjectBase* object) = nullptr;
};
extern constinit DbgRefHooks g_DbgRefHooks;

// The five shapes; each answers its handle's index.
// variable[index] of the object.
int32_t DbgRef_CreateRoot(const char* name, OVObjectBase* object, int32_t variable, int32_t index);
// variable[value of key] of the object.
int32_t DbgRef_CreateRootKeyed(const char* name, OVObjectBase* object, int32_t variable, DbgRef* key);
// Element [index] of the parent's array; without an index the parent's value.
int32_t DbgRef_CreateIndexed(DbgRef* parent, int32_t index);
// Member variable[index] of the parent's struct or instance.
int32_t DbgRef_CreateMember(DbgRef* parent, int32_t variable, int32_t index);
// Element [value of key] of the parent's array.
int32_t DbgRef_CreateKeyed(DbgRef* parent, DbgRef* key);
// Stores the record in the first empty slot, else at the end.
int32_t DbgRef_Register(DbgRef* ref);

// Null for an index that names no reference.
DbgRef* DbgRef_Find(int32_t index);
// False, without a message, when the place does not resolve; out is then
// left undefined. out is raw storage.
bool DbgRef_Get(const DbgRef* ref, RValue* out);
bool DbgRef_Set(const DbgRef* ref, RValue* value);

// Slots of the reference table; a reference below it is valid.
int32_t Debug_RefCount();
// Slots the table holds room for; a handle at or beyond it is a wrong handle.
int32_t Debug_RefCapacity();
// At the run's end, before its objects go: every reference is dropped.
void DbgRef_FreeAll();

// ref_create(dbgref [, variable name or index or dbgref [, index]]) or
// ref_create(struct, instance id or object [, variable name or id [, index or dbgref]]).
void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
