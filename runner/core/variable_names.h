// Variable ids and the tables that name them.
//
// Ids below 10000 are rows of the built-in variable table. Id 100000 + i is
// named variable i: position i of the instance-name table (format 15 and
// later) or of the global-name table (older game data); in a compiled game one
// id keys a member of an instance, of a struct and of the global object alike.
// The bytecode machine's locals are numbered from 0 by the local-name table.
// Names are resolved once, at load; the tables only grow afterwards.
#pragma once

#include <cstdint>

class OVObjectBase;

constexpr int32_t VARIABLE_ID_NAMED_BASE = 100000;
// An array index meaning "the whole variable".
constexpr int32_t ARRAY_INDEX_NO_INDEX = INT32_MIN;

// Whether a named id takes its name from the instance-name table (game data
// of format 15 and later) or from the global-name table; set as the game
// data's header is read.
extern bool g_VariableNamesFromInstanceTable;

// What the name tables ask of the script layer, which sets these hooks as it
// fills its own tables: the built-in variable table as its first row is added,
// the code-locals table as it is loaded. A null entry answers as an empty
// table would.
struct VariableNameHooks {
    // The built-in variable row of a name, -1 when none has it.
    int32_t (*builtinFind)(const char* name) = nullptr;
    // The name of a built-in variable row.
    const char* (*builtinName)(int32_t id) = nullptr;
    // Frees the names of the code units' locals.
    void (*freeCodeLocals)() = nullptr;
};
extern VariableNameHooks g_VariableNameHooks;

// Empties the local-name and instance-name tables, gives them these
// capacities and a new instance-name map. From here on the game counts as
// loaded for the error path (g_ErrorsThrow).
void Variable_InitNameTables(int32_t localCapacity, int32_t instanceCapacity);
// Frees every table and map; errors stop being thrown.
void Variable_FreeTables();

// The id of a name of the game's code: its position in the local-name table,
// else its named-variable id, else its built-in row, else a new named
// variable. -1 for the empty text, which names nothing code could use.
int32_t Variable_ResolveName(const char* name);
// The same without the local-name table. The object is not used.
int32_t Variable_InstanceIdByName(OVObjectBase* object, const char* name);
// A built-in row, else the name's position in the global-name table (added
// when missing) as an id. -1 for the empty text.
int32_t Variable_GlobalIdByName(const char* name);
// The named-variable id of a name, -1 when it has none (never adds).
int32_t Variable_FindInstanceId(OVObjectBase* object, const char* name);
int32_t Variable_LookupInstanceId(const char* name);
// Records a private copy of the name under the id in the instance-name map.
void Variable_AddInstanceName(const char* name, int32_t id);

// The link step: names appended to the local-name table in link order; the
// global-name table made room for `capacity` names; a named variable stored at
// its id's position of both the global-name and the instance-name table.
void Variable_AppendLocalName(const char* name);
void Variable_InitGlobalNames(int32_t capacity);
void Variable_RecordNamedVariable(const char* name, int32_t id);

// The name of any id: a built-in row's name below 100000, else the entry of
// the game's own table; "<unknown variable>" beyond it. The context is not used.
const char* Variable_NameById(OVObjectBase* context, int32_t id);
// "<unknown variable>" for an id beyond the instance-name table.
const char* Variable_InstanceName(int32_t id);
// Whether the instance-name table holds a name for the id.
bool Variable_HasInstanceName(int32_t id);
int32_t Variable_InstanceNameCount();
const char* Variable_GlobalName(int32_t id);
int32_t Variable_GlobalNameCount();
int32_t Variable_LocalNameCount();

// The built-in variable row of a name, -1 when none has it.
int32_t Variable_FindBuiltin(const char* name);

// A built-in row by name; otherwise, for the scope masks 0, 1, 2 and 4, the
// named-variable id. -1 when absent and for any other mask.
int32_t Variable_FindIdForDebugger(const char* name, int32_t scopeMask);
