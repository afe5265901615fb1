#include "runner/script/builtin_variables.h"

#include "runner/core/error/error_dialog.h"
#include "runner/core/hash_map.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/script/variable_globals.h"

int32_t g_BuiltinInstanceVariableCount = 0;

namespace {

BuiltinVariable s_variableRows[BUILTIN_VARIABLE_CAPACITY];
int32_t s_variableCount = 0;
// Keyed by the rows' own copies of their names; texts are compared after a
// hash match, so two names sharing a hash find their own rows.
StringHashMap* s_pRowsByName = nullptr;

StringHashMap* RowsByName()
{
    if (s_pRowsByName == nullptr) s_pRowsByName = new StringHashMap(8);
    return s_pRowsByName;
}

bool IsRow(int32_t id) { return id >= 0 && id < s_variableCount; }

}  // namespace

void BuiltinVar_Add(const char* name, BuiltinVarGetter getter, BuiltinVarSetter setter, bool /*flag*/)
{
    // The name tables look rows up through these from the first row on.
    g_VariableNameHooks.builtinFind = BuiltinVar_Find;
    g_VariableNameHooks.builtinName = BuiltinVar_Name;
    if (s_variableCount == BUILTIN_VARIABLE_CAPACITY) {
        Win_ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariable& row = s_variableRows[s_variableCount];
    String_Free(row.name);
    row.name = String_Duplicate(name);
    row.getter = getter;
    row.setter = setter;
    row.writable = setter != nullptr;
    if (!RowsByName()->Contains(row.name)) RowsByName()->Insert(row.name, s_variableCount);
    ++s_variableCount;
}

int32_t BuiltinVar_Find(const char* name)
{
    if (s_pRowsByName == nullptr || name == nullptr) return -1;
    const int32_t* row = s_pRowsByName->Find(name);
    return row != nullptr ? *row : -1;
}

const char* BuiltinVar_Name(int32_t id) { return IsRow(id) ? s_variableRows[id].name : "<unknown built-in variable>"; }

bool BuiltinVar_Get(CInstance* self, int32_t id, int32_t index, RValue* out)
{
    RValue_Release(out);
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
    if (!IsRow(id) || s_variableRows[id].getter == nullptr) return false;
    return s_variableRows[id].getter(self, index, out);
}

bool BuiltinVar_Set(CInstance* self, int32_t id, int32_t index, RValue* value)
{
    if (!IsRow(id) || s_variableRows[id].setter == nullptr) return false;
    return s_variableRows[id].setter(self, index, value);
}

const BuiltinVariable* BuiltinVar_Row(int32_t id) { return IsRow(id) ? &s_variableRows[id] : nullptr; }

int32_t BuiltinVar_Count() { return s_variableCount; }

void BuiltinVar_Clear()
{
    // The map's keys are the rows' names: it goes before they do.
    delete s_pRowsByName;
    s_pRowsByName = nullptr;
    for (BuiltinVariable& row : s_variableRows) {
        String_Free(row.name);
        row = BuiltinVariable{};
    }
    s_variableCount = 0;
    g_BuiltinInstanceVariableCount = 0;
    Variable_FreeDeclaredFlags();
}
