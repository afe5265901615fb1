/*
 * Gives member names their numeric ids and turns ids back into names. Two structures work
 * together: s_instanceNames leads from a position to a name, and the map behind InstanceIds from a
 * name to an id. Variable_InstanceIdByName is where both grow, keeping the id equal to
 * VARIABLE_ID_NAMED_BASE plus the position. Variable_InitNameTables starts both afresh, so ids
 * handed out before it no longer hold.
 */
#include "runner/script/variable_names.h"

#include <cstring>

#include "runner/core/hash_map.h"
#include "runner/core/memory_manager.h"
#include "runner/script/builtin_variables.h"

namespace {

struct NameTable {
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

NameTable s_localNames;
NameTable s_instanceNames;
StringHashMap* s_pInstanceIds = nullptr;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(MM_Alloc(length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

StringHashMap* InstanceIds()
{
    if (s_pInstanceIds == nullptr) s_pInstanceIds = new StringHashMap(8);
    return s_pInstanceIds;
}

void Reserve(NameTable* table, int32_t capacity)
{
    // Only grows. New entries are nulled because Empty hands every entry up to the capacity, used
    // or not, to MM_Free.
    if (capacity <= table->capacity) return;
    table->names = static_cast<char**>(MM_ReAlloc(table->names, sizeof(char*) * static_cast<uint64_t>(capacity)));
    for (int32_t i = table->capacity; i < capacity; ++i) table->names[i] = nullptr;
    table->capacity = capacity;
}

void Empty(NameTable* table)
{
    for (int32_t i = 0; i < table->capacity; ++i) {
        MM_Free(table->names[i]);
        table->names[i] = nullptr;
    }
    table->count = 0;
}

}  // namespace

void Variable_InitNameTables(int32_t localCapacity, int32_t instanceCapacity)
{
    Empty(&s_localNames);
    Empty(&s_instanceNames);
    Reserve(&s_localNames, localCapacity);
    Reserve(&s_instanceNames, instanceCapacity);
    delete s_pInstanceIds;
    s_pInstanceIds = new StringHashMap(8);
}

int32_t Variable_LookupInstanceId(const char* name)
{
    const int32_t* id = InstanceIds()->Find(name);
    return id != nullptr ? *id : -1;
}

int32_t Variable_FindInstanceId(OVObjectBase* /*object*/, const char* name) { return Variable_LookupInstanceId(name); }

int32_t Variable_InstanceIdByName(OVObjectBase* /*object*/, const char* name)
{
    const int32_t known = Variable_LookupInstanceId(name);
    if (known >= 0) return known;
    const int32_t builtin = BuiltinVar_Find(name);
    if (builtin >= 0) return builtin;

    // Adding 2 before halving lets growth start from nothing: capacities run 0, 1, 2, 4, 7.
    if (s_instanceNames.count == s_instanceNames.capacity)
        Reserve(&s_instanceNames, (3 * s_instanceNames.capacity + 2) / 2);
    char* copy = CopyName(name);
    const int32_t position = s_instanceNames.count++;
    s_instanceNames.names[position] = copy;
    const int32_t id = VARIABLE_ID_NAMED_BASE + position;
    InstanceIds()->Insert(copy, id);
    return id;
}

// Touches only the map: the position table and its count stay as they are, so
// Variable_InstanceName does not learn the name from here.
void Variable_AddInstanceName(const char* name, int32_t id) { InstanceIds()->Insert(CopyName(name), id); }

const char* Variable_InstanceName(int32_t id)
{
    const int32_t position = id - VARIABLE_ID_NAMED_BASE;
    // A name returned from the table stays owned by it and ends with the next
    // Variable_InitNameTables.
    if (position < 0 || position >= s_instanceNames.count || s_instanceNames.names[position] == nullptr)
        return "<unknown variable>";
    return s_instanceNames.names[position];
}

int32_t Variable_InstanceNameCount() { return s_instanceNames.count; }
