/*
 * Keeps the built-in functions in one growing array, where a row's position is its id, and the
 * names that have no routine in a list beside it. Registration appends to one or the other. A
 * lookup by name asks the scripts, then the extension hook, then the rows, and folds the three
 * answers into a single id space; a lookup by index is a bounds check and an array read.
 */
#include "runner/script/builtin_table.h"

#include <cstring>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/script/script_lookup.h"

const BuiltinFunction* g_pCurrentBuiltin = nullptr;
CallableLookupHooks g_CallableLookupHooks;

namespace {

constexpr int32_t kGrowthRows = 500;

BuiltinFunction* s_rows = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;
// Names kept, not copied: registrations pass literals.
std::vector<const char*> s_openRows;

// Linear scan by exact, case-sensitive text. When two rows share a name the earlier one wins, so
// the later is reachable only by index.
int32_t FindRow(const char* name)
{
    for (int32_t i = 0; i < s_count; ++i)
        if (std::strcmp(s_rows[i].name, name) == 0) return i;
    return -1;
}

}  // namespace

void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argumentCount)
{
    if (s_count >= s_capacity) {
        s_capacity += kGrowthRows;
        // Growing may move the block, so a pointer from Builtin_Row must not be held across a
        // registration. The 501st row takes the capacity from 500 to 1000.
        s_rows = static_cast<BuiltinFunction*>(
            MM_ReAlloc(s_rows, sizeof(BuiltinFunction) * static_cast<uint64_t>(s_capacity)));
    }
    s_rows[s_count++] = BuiltinFunction{name, routine, argumentCount};
}

void Builtin_RegisterOpen(const char* name) { s_openRows.push_back(name); }

void Builtin_RegisterRows(std::span<const BuiltinRow> rows)
{
    for (const BuiltinRow& row : rows) {
        if (row.routine != nullptr)
            Builtin_Register(row.name, row.routine, row.argumentCount);
        else
            Builtin_RegisterOpen(row.name);
    }
}

bool Builtin_IsOpen(const char* name)
{
    // A name that also has a real row does not count as open, even if it was noted as open
    // earlier.
    if (name == nullptr || FindRow(name) >= 0) return false;
    for (const char* open : s_openRows)
        if (std::strcmp(open, name) == 0) return true;
    return false;
}

bool Builtin_Find(const char* name, int32_t* id)
{
    *id = -1;
    if (name == nullptr || *name == '\0') return false;
    // Script 7 yields 100007 and extension function 7 yields 500007, while a built-in keeps its
    // bare row index.
    const int32_t script = Script_FindIndex(name);
    if (script >= 0) {
        *id = CALLABLE_SCRIPT_BASE + script;
        return true;
    }
    const int32_t extension =
        g_CallableLookupHooks.extensionFunction != nullptr ? g_CallableLookupHooks.extensionFunction(name) : -1;
    if (extension >= 0) {
        *id = CALLABLE_EXTENSION_BASE + extension;
        return true;
    }
    const int32_t row = FindRow(name);
    if (row < 0) return false;
    *id = row;
    return true;
}

void Builtin_GetInfo(int32_t index, const char** name, BuiltinRoutine* routine, int32_t* argumentCount)
{
    if (index < 0 || index >= s_count) return;
    *name = s_rows[index].name;
    *routine = s_rows[index].routine;
    *argumentCount = s_rows[index].argumentCount;
}

int32_t Builtin_Replace(const char* name, BuiltinRoutine routine)
{
    const int32_t row = FindRow(name);
    // Only the routine changes; the row keeps its index, name and argument count, so calls by
    // index reach the new routine.
    if (row >= 0) s_rows[row].routine = routine;
    return row;
}

void Builtin_FreeTable()
{
    MM_Free(s_rows);
    s_rows = nullptr;
    s_count = 0;
    s_capacity = 0;
    s_openRows.clear();
}

const char* Builtin_CurrentName(const BuiltinFunction* row) { return row != nullptr ? row->name : "Unknown Function"; }

int32_t Builtin_Count() { return s_count; }

const BuiltinFunction* Builtin_Row(int32_t index) { return index >= 0 && index < s_count ? &s_rows[index] : nullptr; }
