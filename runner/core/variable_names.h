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
struct ChunkView;

constexpr int32_t VARIABLE_ID_NAMED_BASE = 100000;
// An array index meaning "the whole variable".
constexpr int32_t ARRAY_INDEX_NO_INDEX = INT32_MIN;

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
int32_t Variable_InstanceNameCount();
const char* Variable_GlobalName(int32_t id);
int32_t Variable_GlobalNameCount();
// Null beyond the local-name table.
const char* Variable_LocalName(int32_t position);
int32_t Variable_LocalNameCount();

// A built-in row by name; otherwise, for the scope masks 0, 1, 2 and 4, the
// named-variable id. -1 when absent and for any other mask.
int32_t Variable_FindIdForDebugger(const char* name, int32_t scopeMask);

// The names of the locals of every code unit of a bytecode game, for the
// debugger: read from the code-locals table at `offset` inside the function
// chunk, {u32 count, then per unit {u32 local count L, u32 name offset, L x
// {u32 local index, u32 name offset}}}. False (after GameData_Fail) when the
// table or a name lies outside the file.
struct CodeLocals {
    char* codeName;
    char** names;  // in the order the table lists them
    int32_t count;
};
bool Variable_LoadCodeLocals(const ChunkView& chunk, uint32_t offset);
int32_t Variable_CodeLocalsCount();
const CodeLocals* Variable_GetCodeLocals(int32_t unit);
void Variable_FreeCodeLocals();
