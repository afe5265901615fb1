// The built-in variable table: variables the runner provides (x, room, fps,
// ...), each a row with a getter and a setter routine. A row's index is its
// variable id. The instance rows are registered first; the rows below their
// count are read and written on an instance, the others belong to the game.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// index is ARRAY_INDEX_NO_INDEX for the whole variable.
using BuiltinVarGetter = bool (*)(CInstance* self, int32_t index, RValue* out);
using BuiltinVarSetter = bool (*)(CInstance* self, int32_t index, RValue* value);

struct BuiltinVariable {
    char* name;  // a private copy
    BuiltinVarGetter getter;
    BuiltinVarSetter setter;  // null for a read-only variable
    bool writable;
};

constexpr int32_t BUILTIN_VARIABLE_CAPACITY = 500;

// The number of instance rows, set by their registration.
extern int32_t g_BuiltinInstanceVariableCount;
inline bool BuiltinVar_IsPerInstance(int32_t id) { return id >= 0 && id < g_BuiltinInstanceVariableCount; }

// Appends a row; a full table shows a message box and adds nothing. The flag
// is accepted for the registration lists' sake and has no effect.
void BuiltinVar_Add(const char* name, BuiltinVarGetter getter, BuiltinVarSetter setter, bool flag = false);
// The row of a built-in variable, -1 when no row has that name. A second row
// with a name already taken is reachable by its id only.
int32_t BuiltinVar_Find(const char* name);
// "<unknown built-in variable>" for an id that names no row.
const char* BuiltinVar_Name(int32_t id);
// out becomes unset, then the row's getter fills it; false for an id that
// names no row.
bool BuiltinVar_Get(CInstance* self, int32_t id, int32_t index, RValue* out);
// False for an id that names no row and for a read-only row.
bool BuiltinVar_Set(CInstance* self, int32_t id, int32_t index, RValue* value);
const BuiltinVariable* BuiltinVar_Row(int32_t id);
int32_t BuiltinVar_Count();
// Frees every row and the globals' declared flags.
void BuiltinVar_Clear();
