// The script table: two parallel arrays of names and records, filled from the
// SCPT chunk and fixed until the game ends.
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/script_methods.h"
#include "runner/script/script_table_internal.h"

// The table owns its records and name copies. A script's index is its slot in the chunk, and an
// empty slot is null in both arrays.
ScriptTable g_ScriptTable;

// Only the code unit and the source text are owned. The name, the compiled row and the prototype
// are left alone.
CScript::~CScript()
{
    delete m_pCode;
    String_Free(m_pSourceText);
}

namespace {

void FreeTable()
{
    for (int32_t i = 0; i < g_ScriptTable.count; ++i) {
        delete g_ScriptTable.scripts[i];
        String_Free(g_ScriptTable.names[i]);
    }
    MM_Free(g_ScriptTable.scripts);
    MM_Free(g_ScriptTable.names);
    g_ScriptTable = ScriptTable{};
    // Both caches hold answers taken from the records just deleted, so they must go with the table
    // or later lookups would return dangling pointers.
    ScriptLookup_ClearCaches();
    Script_ForgetStatics();
}

bool ReadSlot(const ChunkView& chunk, uint32_t slot)
{
    uint32_t entry = 0;
    // The offsets follow the 4-byte count, so slot 3 is read at byte 16. The result needs no test
    // because Script_LoadChunk has already checked the count against the chunk's length.
    chunk.Word(4 + 4 * slot, &entry);
    // An unused slot stays null but keeps its place, so the indexes after it do not shift.
    if (entry == 0) return true;
    uint32_t nameOffset = 0;
    uint32_t secondWord = 0;
    if (!chunk.FileWord(entry, &nameOffset) || !chunk.FileWord(entry + 4, &secondWord)) {
        GameData_Fail("Script %u's entry at offset %u lies outside the file", slot, entry);
        return false;
    }
    const char* name = chunk.Text(nameOffset);
    if (name == nullptr) {
        GameData_Fail("Script %u's name at offset %u lies outside the file", slot, nameOffset);
        return false;
    }
    // The second word is a text offset only when the game has no code; otherwise it is a code
    // index and must not be checked as an offset.
    if (!Code_IsPresent() && secondWord != 0 && chunk.Text(secondWord) == nullptr) {
        GameData_Fail("Script %u's source text at offset %u lies outside the file", slot, secondWord);
        return false;
    }
    // Nothing is allocated until the entry has passed its checks, so a failure leaves only earlier
    // slots to free.
    auto* script = new CScript();
    CScript_Load(script, name, secondWord, chunk);
    g_ScriptTable.scripts[slot] = script;
    g_ScriptTable.names[slot] = String_Duplicate(name);
    return true;
}

}  // namespace

void Script_Init()
{
    if (g_ScriptTable.scripts != nullptr || g_ScriptTable.names != nullptr)
        g_DebugConsole->Output("Script_Init called with Script_Main_number %d\n", g_ScriptTable.count);
    FreeTable();
}

bool Script_LoadChunk(const ChunkView& chunk)
{
    // A game loaded again in the same process starts from an empty table.
    Script_Init();
    uint32_t count = 0;
    // Dividing the length avoids an overflow in 4 * count: a 24-byte chunk allows (24 - 4) / 4 = 5
    // slots. The count is read first so that a chunk too short to hold it never reaches the
    // subtraction.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The SCPT chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    if (count == 0) return true;
    const uint64_t bytes = sizeof(void*) * static_cast<uint64_t>(count);
    g_ScriptTable.scripts = static_cast<CScript**>(MM_AllocClear(bytes));
    g_ScriptTable.names = static_cast<char**>(MM_AllocClear(bytes));
    // Set before any slot is read, so that FreeTable covers a partly filled table; slots not
    // reached are still null from the cleared allocation.
    g_ScriptTable.count = static_cast<int32_t>(count);
    g_ScriptTable.capacity = static_cast<int32_t>(count);
    for (uint32_t slot = 0; slot < count; ++slot) {
        if (ReadSlot(chunk, slot)) continue;
        // No half-read table may outlive a failed load.
        FreeTable();
        return false;
    }
    return true;
}

// Releases what the record held before filling it again, so the record must be constructed first.
// The name pointer is kept, not copied, and its text must outlive the record.
void CScript_Load(CScript* script, const char* name, uint32_t secondWord, const ChunkView& file)
{
    delete script->m_pCode;
    String_Free(script->m_pSourceText);
    script->m_pCode = nullptr;
    script->m_pScriptRow = nullptr;
    script->m_pSourceText = nullptr;
    script->m_codeIndex = 0;
    script->m_pName = name;
    if (Code_IsPresent())
        script->m_codeIndex = static_cast<int32_t>(secondWord);
    else
        script->m_pSourceText = String_Duplicate(file.Text(secondWord));
}

// With a link record the script gets a row of the compiled table; without one it gets a bytecode
// unit of its own. Bit 31 is masked for the lookup only: 0x80000002 selects row 2, while
// m_codeIndex keeps the bit that marks a constructor.
bool CScript_Bind(CScript* script)
{
    const int32_t codeIndex = script->m_codeIndex & 0x7fffffff;
    if (g_pLinkRecord != nullptr) {
        // A code index past the compiled rows names no routine: a broken file.
        if (codeIndex >= g_pLinkRecord->scriptCount) return false;
        script->m_pScriptRow = &g_pLinkRecord->scripts[codeIndex];
        return true;
    }
    if (!g_GameDataHasCodeChunk) return false;
    // Binding again replaces the unit instead of leaking the earlier one.
    delete script->m_pCode;
    script->m_pCode = new CCode(codeIndex);
    return true;
}

void Script_Free()
{
    // Printed first, because both counts are zero after the frees.
    g_DebugConsole->Output("Script_Free called with %d and global %d\n", g_ScriptTable.count, ScriptGlobals_Count());
    FreeTable();
    ScriptGlobals_Free();
}

int32_t Script_Count() { return g_ScriptTable.count; }

CScript* Script_Get(int32_t index)
{
    return index >= 0 && index < g_ScriptTable.count ? g_ScriptTable.scripts[index] : nullptr;
}

const char* Script_SlotName(int32_t index)
{
    // Takes an id as well as an index, which Script_Get does not.
    if (index >= CALLABLE_SCRIPT_BASE) index -= CALLABLE_SCRIPT_BASE;
    return index >= 0 && index < g_ScriptTable.count ? g_ScriptTable.names[index] : nullptr;
}

void Script_ListIds(std::vector<int32_t>* ids)
{
    // Appends without clearing the list, and includes the ids of empty slots.
    for (int32_t i = 0; i < g_ScriptTable.count; ++i) ids->push_back(CALLABLE_SCRIPT_BASE + i);
}

int32_t CScript_GetCodeIndex(const CScript* script) { return script->m_codeIndex; }
const char* CScript_GetName(const CScript* script) { return script->m_pName; }
OVObjectBase* CScript_GetPrototype(const CScript* script) { return script->m_pPrototype; }
void CScript_SetPrototype(CScript* script, OVObjectBase* prototype) { script->m_pPrototype = prototype; }
