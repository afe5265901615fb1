// The names of variable ids: the instance-name table (id 100000 + i names
// position i) and its map from name to id.
#pragma once

#include <cstdint>

class OVObjectBase;

constexpr int32_t VARIABLE_ID_NAMED_BASE = 100000;
// An array index meaning "the whole variable".
constexpr int32_t ARRAY_INDEX_NO_INDEX = INT32_MIN;

// Empties the local-name and instance-name tables and gives them these capacities.
void Variable_InitNameTables(int32_t localCapacity, int32_t instanceCapacity);
// The id of a member name: a named variable, else a built-in variable's row,
// else a new named variable. The object is not used.
int32_t Variable_InstanceIdByName(OVObjectBase* object, const char* name);
// The id of a named variable, -1 when the name has none (never adds).
int32_t Variable_FindInstanceId(OVObjectBase* object, const char* name);
int32_t Variable_LookupInstanceId(const char* name);
// Records a private copy of the name under the id.
void Variable_AddInstanceName(const char* name, int32_t id);
// The name of a named variable id, "<unknown variable>" beyond the table.
const char* Variable_InstanceName(int32_t id);
int32_t Variable_InstanceNameCount();
