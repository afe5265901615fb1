// Finding scripts by name, id, compiled routine and code index.
#include "runner/script/script_lookup.h"

#include <cstring>

#include "runner/core/hash_map.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/script_table_internal.h"

namespace {

constexpr char kScriptPrefix[] = "qwl_Script_";
// sizeof counts the terminating zero, so the prefix's 11 characters come out as 12 - 1.
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;

using RoutineCache = CHashMap<const void*, CScript*, PointerKeyTraits>;
using CodeIndexCache = CHashMap<int32_t, CScript*, IdKeyTraits>;
// Both maps are made by the first lookup that needs them and own no scripts. A stored null is a
// remembered miss, so callers test the pointer Find returns, not the script behind it.
RoutineCache* s_byRoutine = nullptr;
CodeIndexCache* s_byCodeIndex = nullptr;

int32_t IndexOf(int32_t indexOrId)
{
    return indexOrId >= CALLABLE_SCRIPT_BASE ? indexOrId - CALLABLE_SCRIPT_BASE : indexOrId;
}

// The prefix is stripped from the slot's name only: slot "qwl_Script_jump" answers to "jump" and
// to its full name, but slot "jump" does not answer to "qwl_Script_jump".
bool NameMatches(const char* slotName, const char* name)
{
    if (std::strcmp(slotName, name) == 0) return true;
    return std::strncmp(slotName, kScriptPrefix, kScriptPrefixLength) == 0 &&
           std::strcmp(slotName + kScriptPrefixLength, name) == 0;
}

}  // namespace

int32_t Script_FindIndex(const char* name)
{
    for (int32_t i = g_ScriptTable.count - 1; i >= 0; --i) {
        const char* slotName = g_ScriptTable.names[i];
        if (slotName != nullptr && std::strcmp(slotName, name) == 0) return i;
    }
    return -1;
}

int32_t Script_FindIdByName(const char* name)
{
    // An exact match gets no preference over a prefixed one: asked for "jump", slot 7
    // "qwl_Script_jump" beats slot 3 "jump".
    for (int32_t i = g_ScriptTable.count - 1; i >= 0; --i) {
        const char* slotName = g_ScriptTable.names[i];
        if (slotName != nullptr && NameMatches(slotName, name)) return CALLABLE_SCRIPT_BASE + i;
    }
    return -1;
}

bool Script_Exists(int32_t indexOrId) { return Script_Get(IndexOf(indexOrId)) != nullptr; }

const char* Script_GetName(int32_t indexOrId)
{
    const char* name = Script_SlotName(IndexOf(indexOrId));
    if (name == nullptr) return "<undefined>";
    return std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0 ? name + kScriptPrefixLength : name;
}

CScript* Script_FindByFunction(CompiledScriptRoutine routine)
{
    if (s_byRoutine == nullptr) s_byRoutine = new RoutineCache(8);
    const void* key = reinterpret_cast<const void*>(routine);
    if (CScript* const* cached = s_byRoutine->Find(key)) return *cached;
    CScript* found = nullptr;
    // Unlike the name lookups this runs upward, so the lowest index wins when scripts share a
    // routine. Scripts not yet bound to a row are passed over.
    for (int32_t i = 0; i < g_ScriptTable.count && found == nullptr; ++i) {
        CScript* script = g_ScriptTable.scripts[i];
        if (script != nullptr && script->m_pScriptRow != nullptr && script->m_pScriptRow->routine == key)
            found = script;
    }
    s_byRoutine->Insert(key, found);
    return found;
}

CScript* Script_FindByCode(int32_t codeIndex)
{
    // Bit 31 is dropped here and from each record compared, so 0x80000005 and 5 share one cache
    // entry.
    const int32_t wanted = codeIndex & 0x7fffffff;
    if (s_byCodeIndex == nullptr) s_byCodeIndex = new CodeIndexCache(8);
    if (CScript* const* cached = s_byCodeIndex->Find(wanted)) return *cached;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_ScriptTable.count && found == nullptr; ++i) {
        CScript* script = g_ScriptTable.scripts[i];
        if (script != nullptr && (script->m_codeIndex & 0x7fffffff) == wanted) found = script;
    }
    s_byCodeIndex->Insert(wanted, found);
    return found;
}

void ScriptLookup_ClearCaches()
{
    // Deleting null is harmless, so this may run before any lookup has made the maps.
    delete s_byRoutine;
    delete s_byCodeIndex;
    s_byRoutine = nullptr;
    s_byCodeIndex = nullptr;
}
