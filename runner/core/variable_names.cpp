/*
 * Maps variable names to ids and back, using three tables indexed by position and a hash map for
 * instance names. A named id is a position plus VARIABLE_ID_NAMED_BASE. Finding an instance name's
 * id reads only the map, while naming an id reads only a table, so Variable_InstanceIdByName and
 * Variable_RecordNamedVariable write to both. Local and global names have no map and are found by
 * a linear scan. The tables own copies of their names.
 */
#include "runner/core/variable_names.h"

#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/hash_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"

bool g_VariableNamesFromInstanceTable = false;
VariableNameHooks g_VariableNameHooks;

namespace {

// Slots from count up to capacity are null. A slot below count may be null too, when StoreAt
// skipped over it.
struct NameTable {
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

NameTable s_localNames;
NameTable s_instanceNames;
NameTable s_globalNames;
// Its keys are copies of their own, apart from the tables' entries, so that
// an entry replaced by the link step never leaves the map holding a freed key.
StringHashMap* s_pInstanceIds = nullptr;

void FreeReplacedKey(const char** key, StringHashMap::Element* /*element*/) { MM_Free(const_cast<char*>(*key)); }

StringHashMap* NewInstanceIds()
{
    auto* map = new StringHashMap(8);
    map->SetReleaseCallback(FreeReplacedKey);
    return map;
}

void DeleteInstanceIds()
{
    if (s_pInstanceIds == nullptr) return;
    // The keys are freed while the map can still be walked; it must not be searched between this
    // and the delete.
    s_pInstanceIds->ForEach([](const char* key, int32_t) { MM_Free(const_cast<char*>(key)); });
    delete s_pInstanceIds;
    s_pInstanceIds = nullptr;
}

StringHashMap* InstanceIds()
{
    // Made on demand, so a name can be added before Variable_InitNameTables, though that call then
    // discards the map.
    if (s_pInstanceIds == nullptr) s_pInstanceIds = NewInstanceIds();
    return s_pInstanceIds;
}

void Reserve(NameTable* table, int32_t capacity)
{
    if (capacity <= table->capacity) return;
    table->names = static_cast<char**>(MM_ReAlloc(table->names, sizeof(char*) * static_cast<uint64_t>(capacity)));
    // StoreAt and Empty hand old slots to String_Free and PositionOf tests them for null, so new
    // ones must not hold leftover bytes.
    for (int32_t i = table->capacity; i < capacity; ++i) table->names[i] = nullptr;
    table->capacity = capacity;
}

// Frees the names but keeps the array, so a later load can reuse its room.
void Empty(NameTable* table)
{
    for (int32_t i = 0; i < table->capacity; ++i) {
        String_Free(table->names[i]);
        table->names[i] = nullptr;
    }
    table->count = 0;
}

void Release(NameTable* table)
{
    Empty(table);
    MM_Free(table->names);
    *table = NameTable{};
}

int32_t Append(NameTable* table, const char* name)
{
    // Grows 0, 1, 2, 4, 7, 11. The added 2 is what lets a table of 0 or 1 grow at all.
    if (table->count == table->capacity) Reserve(table, (3 * table->capacity + 2) / 2);
    const int32_t position = table->count++;
    table->names[position] = String_Duplicate(name);
    return position;
}

// Storing at position 5 of a table with count 2 raises the count to 6 and leaves 2 to 4 as gaps.
// The array grows only to the size needed, so reserving beforehand saves reallocations.
void StoreAt(NameTable* table, int32_t position, const char* name)
{
    Reserve(table, position + 1);
    String_Free(table->names[position]);
    table->names[position] = String_Duplicate(name);
    if (table->count <= position) table->count = position + 1;
}

int32_t PositionOf(const NameTable& table, const char* name)
{
    for (int32_t i = 0; i < table.count; ++i)
        if (table.names[i] != nullptr && std::strcmp(table.names[i], name) == 0) return i;
    return -1;
}

// The name recorded for the id; null for an id beyond the table or a gap in it.
const char* NameAt(const NameTable& table, int32_t id)
{
    // Id 100003 is position 3; an id below the base comes out negative and has no name here.
    const int32_t position = id - VARIABLE_ID_NAMED_BASE;
    return position >= 0 && position < table.count ? table.names[position] : nullptr;
}

const char* EntryOf(const NameTable& table, int32_t id)
{
    const char* name = NameAt(table, id);
    return name != nullptr ? name : "<unknown variable>";
}

bool IsEmptyName(const char* name) { return name == nullptr || name[0] == '\0'; }

int32_t BuiltinRowOf(const char* name)
{
    return g_VariableNameHooks.builtinFind != nullptr ? g_VariableNameHooks.builtinFind(name) : -1;
}

const char* BuiltinRowName(int32_t id)
{
    return g_VariableNameHooks.builtinName != nullptr ? g_VariableNameHooks.builtinName(id)
                                                      : "<unknown built-in variable>";
}

}  // namespace

void Variable_InitNameTables(int32_t localCapacity, int32_t instanceCapacity)
{
    Empty(&s_localNames);
    Empty(&s_instanceNames);
    Reserve(&s_localNames, localCapacity);
    Reserve(&s_instanceNames, instanceCapacity);
    // The map goes with the instance table, or it would still answer ids whose names were just
    // freed. The global names are left alone.
    DeleteInstanceIds();
    s_pInstanceIds = NewInstanceIds();
    g_ErrorsThrow = true;
}

void Variable_FreeTables()
{
    // Name pointers handed out from these tables are dead after this.
    Release(&s_localNames);
    Release(&s_instanceNames);
    Release(&s_globalNames);
    DeleteInstanceIds();
    if (g_VariableNameHooks.freeCodeLocals != nullptr) g_VariableNameHooks.freeCodeLocals();
    g_ErrorsThrow = false;
}

int32_t Variable_LookupInstanceId(const char* name)
{
    if (s_pInstanceIds == nullptr || name == nullptr) return -1;
    const int32_t* id = s_pInstanceIds->Find(name);
    return id != nullptr ? *id : -1;
}

int32_t Variable_FindInstanceId(OVObjectBase* /*object*/, const char* name) { return Variable_LookupInstanceId(name); }

int32_t Variable_InstanceIdByName(OVObjectBase* /*object*/, const char* name)
{
    // A name already recorded wins over a built-in row of the same name, the reverse of
    // Variable_GlobalIdByName.
    const int32_t known = Variable_LookupInstanceId(name);
    if (known >= 0) return known;
    const int32_t builtin = BuiltinRowOf(name);
    if (builtin >= 0) return builtin;

    // With 12 names in the table the new one gets id 100012. The map entry that follows makes the
    // next lookup find this id instead of appending the name again.
    const int32_t id = VARIABLE_ID_NAMED_BASE + Append(&s_instanceNames, name);
    Variable_AddInstanceName(name, id);
    return id;
}

int32_t Variable_ResolveName(const char* name)
{
    if (IsEmptyName(name)) return -1;
    const int32_t local = PositionOf(s_localNames, name);
    // A bare position without the base, so the number alone does not tell local 3 from built-in
    // row 3.
    if (local >= 0) return local;
    return Variable_InstanceIdByName(nullptr, name);
}

int32_t Variable_GlobalIdByName(const char* name)
{
    if (IsEmptyName(name)) return -1;
    const int32_t builtin = BuiltinRowOf(name);
    if (builtin >= 0) return builtin;
    int32_t position = PositionOf(s_globalNames, name);
    if (position < 0) position = Append(&s_globalNames, name);
    return VARIABLE_ID_NAMED_BASE + position;
}

void Variable_AddInstanceName(const char* name, int32_t id) { InstanceIds()->Insert(String_Duplicate(name), id); }

// The position is the number of earlier entries, so the order of the calls decides the local's id.
void Variable_AppendLocalName(const char* name) { Append(&s_localNames, name); }

void Variable_InitGlobalNames(int32_t capacity) { Reserve(&s_globalNames, capacity); }

void Variable_RecordNamedVariable(const char* name, int32_t id)
{
    const int32_t position = id - VARIABLE_ID_NAMED_BASE;
    if (position < 0 || IsEmptyName(name)) return;
    // Both tables get the name at the same position, so Variable_NameById gives the same answer
    // whichever one the flag selects.
    StoreAt(&s_globalNames, position, name);
    StoreAt(&s_instanceNames, position, name);
    Variable_AddInstanceName(name, id);
}

// The text belongs to the table or the hook, not to the caller; a table entry lasts until it is
// replaced or the tables are emptied.
const char* Variable_NameById(OVObjectBase* /*context*/, int32_t id)
{
    if (id < VARIABLE_ID_NAMED_BASE) return BuiltinRowName(id);
    return EntryOf(g_VariableNamesFromInstanceTable ? s_instanceNames : s_globalNames, id);
}

int32_t Variable_FindBuiltin(const char* name) { return BuiltinRowOf(name); }

const char* Variable_InstanceName(int32_t id) { return EntryOf(s_instanceNames, id); }
bool Variable_HasInstanceName(int32_t id) { return NameAt(s_instanceNames, id) != nullptr; }
int32_t Variable_InstanceNameCount() { return s_instanceNames.count; }
const char* Variable_GlobalName(int32_t id) { return EntryOf(s_globalNames, id); }
int32_t Variable_GlobalNameCount() { return s_globalNames.count; }

int32_t Variable_LocalNameCount() { return s_localNames.count; }

int32_t Variable_FindIdForDebugger(const char* name, int32_t scopeMask)
{
    // Built-in rows are found whatever the mask; it matters only for the other names, where 3, for
    // example, gives -1.
    const int32_t builtin = BuiltinRowOf(name);
    if (builtin >= 0) return builtin;
    switch (scopeMask) {
    case 0:
    case 1:
    case 2:
    case 4: return Variable_LookupInstanceId(name);
    default: return -1;
    }
}
