// The built-in function table: every function game code can call without
// writing it. Rows are registered once at start-up in a fixed order; a row's
// index is its position and never changes. Compiled code calls built-ins by
// index; names are looked up once, at link time.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"

struct BuiltinFunction {
    const char* name;  // kept, not copied: registrations pass literals
    BuiltinRoutine routine;
    int32_t argumentCount;  // -1: any number
};

// One index space for everything callable.
constexpr int32_t CALLABLE_SCRIPT_BASE = 100000;
constexpr int32_t CALLABLE_EXTENSION_BASE = 500000;

// The row of the innermost running built-in; messages name the function through it.
extern const BuiltinFunction* g_pCurrentBuiltin;

// A row of a registration table (the registry in runner/bindings holds them).
// A row without a routine is open: a built-in whose handler is not built yet.
// It takes no place in the table; a call of it reports that it is not built.
struct BuiltinRow {
    const char* name;
    BuiltinRoutine routine = nullptr;  // null: open
    int32_t argumentCount = 0;         // -1: any number
};

// Registers the rows that have a routine, in order, and notes the open ones.
void Builtin_RegisterRows(std::span<const BuiltinRow> rows);
void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argumentCount);
void Builtin_RegisterOpen(const char* name);
bool Builtin_IsOpen(const char* name);
// What the name lookup asks of the layers above this one: the extension
// packages' functions. The start-up fills it; left empty, no name is an
// extension function.
struct CallableLookupHooks {
    // The index of the extension function with that name, -1 for none.
    int32_t (*extensionFunction)(const char* name) = nullptr;
    // Calls extension function id (callable id - 500000): 1 when it is bound
    // and the result written, 0 when it left the result as it was.
    int32_t (*extensionCall)(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args,
                             RValue* result) = nullptr;
};
extern CallableLookupHooks g_CallableLookupHooks;

// Scripts first, then extension functions, then built-ins: a script hides a
// built-in of the same name. False (id -1) when nothing has the name.
bool Builtin_Find(const char* name, int32_t* id);
// Leaves the outputs untouched for an index outside the table.
void Builtin_GetInfo(int32_t index, const char** name, BuiltinRoutine* routine, int32_t* argumentCount);
// Swaps the routine of the first row with the name; -1 when no row has it.
int32_t Builtin_Replace(const char* name, BuiltinRoutine routine);
void Builtin_FreeTable();
const char* Builtin_CurrentName(const BuiltinFunction* row);
int32_t Builtin_Count();
const BuiltinFunction* Builtin_Row(int32_t index);

// Points g_pCurrentBuiltin at a row for the life of a scope.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(const BuiltinFunction* row) : m_saved(g_pCurrentBuiltin) { g_pCurrentBuiltin = row; }
    ~CurrentBuiltinScope() { g_pCurrentBuiltin = m_saved; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    const BuiltinFunction* m_saved;
};
