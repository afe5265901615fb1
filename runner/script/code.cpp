/*
 * Binds code units to what runs them and keeps two views of them: a list threaded through the live
 * units and a table in load order addressed by index. A unit looks up its compiled row in its
 * constructor, so the link record must be set before units are made; with no link record the
 * bytecode hook gets the unit instead. Code_Execute then picks the script shape, the event shape
 * or the bytecode runner. Statics structs are made on first request and shared between a unit and
 * its script.
 */
#include "runner/script/code.h"

#include <algorithm>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/profile_marks.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/link_record.h"
#include "runner/script/script_lookup.h"

bool g_GameCodeEnabled = true;
OVCLinkRecord* g_pLinkRecord = nullptr;

bool GameData_CodeIndexValid(int32_t index)
{
    // Tested before the mask, which would turn -1 into 0x7fffffff.
    if (index == -1) return true;
    const uint32_t entry = static_cast<uint32_t>(index) & 0x7fffffffu;
    // With bit 31 dropped, 0x80000005 is checked as 5. The clamp keeps a negative scriptCount from
    // becoming a huge unsigned limit.
    return g_pLinkRecord == nullptr || entry < static_cast<uint32_t>(std::max(g_pLinkRecord->scriptCount, 0));
}

namespace {

CCode* s_allCode = nullptr;
int32_t s_allCodeCount = 0;

struct CodeTable {
    CCode** entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
} s_table;

bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A script always writes its result: callers that want none (creation codes)
// still give it somewhere to write, released even when a script exception passes.
class ScratchResult {
public:
    ScratchResult() { RValue_InitUndefined(&m_value); }
    ~ScratchResult() { RValue_Release(&m_value); }
    ScratchResult(const ScratchResult&) = delete;
    ScratchResult& operator=(const ScratchResult&) = delete;
    RValue* get() { return &m_value; }

private:
    RValue m_value;
};

}  // namespace

CCode::CCode(int32_t codeIndex, int32_t kind) : m_kind(kind), m_codeIndex(codeIndex & 0x7fffffff)
{
    m_pNext = s_allCode;
    s_allCode = this;
    ++s_allCodeCount;
    // An index past the rows leaves the unit without a name or routine; since a link record
    // exists, the bytecode hook is not tried either.
    if (g_pLinkRecord != nullptr && m_codeIndex < g_pLinkRecord->scriptCount) {
        m_pScriptRow = &g_pLinkRecord->scripts[m_codeIndex];
        m_pName = m_pScriptRow->name;
        // The name's prefix decides which signature Code_Execute uses for the routine.
        m_isScript = StartsWith(m_pName, "qwl_Script") || StartsWith(m_pName, "qwl_GlobalScript");
    } else if (g_pLinkRecord == nullptr && g_CodeRunHooks.attachBytecode != nullptr) {
        g_CodeRunHooks.attachBytecode(this);
    }
}

CCode::~CCode()
{
    // Runs while the unit's fields are still intact, so the hook can read what it has to free.
    if (m_ownsBytecode && g_CodeRunHooks.freeBytecode != nullptr) g_CodeRunHooks.freeBytecode(this);
    // Walks the links rather than the units, so removing the head needs no special case.
    for (CCode** link = &s_allCode; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link != this) continue;
        *link = m_pNext;
        --s_allCodeCount;
        break;
    }
}

CCode* Code_FirstUnit() { return s_allCode; }

bool Code_IsPresent() { return g_GameDataHasCodeChunk || g_pLinkRecord != nullptr; }

int32_t Code_AddEntry(int32_t codeIndex, int32_t flag)
{
    if (s_table.count + 1 > s_table.capacity) {
        // Grows by half, rounded up: 16 becomes 24, then 36. From 0 the formula gives 0, so the
        // fallback makes room for 16.
        int32_t capacity = (3 * s_table.capacity + 1) / 2;
        if (capacity <= s_table.count) capacity = s_table.count + 16;
        s_table.entries =
            static_cast<CCode**>(MM_ReAlloc(s_table.entries, sizeof(CCode*) * static_cast<uint64_t>(capacity)));
        s_table.capacity = capacity;
    }
    CCode* code = nullptr;
    // Without a unit the slot is still taken and holds null, so returned indices advance by one on
    // each call. The stored kind is flag plus one.
    if (Code_IsPresent() && codeIndex != -1) code = new CCode(codeIndex, flag + 1);
    s_table.entries[s_table.count] = code;
    return s_table.count++;
}

CCode* Code_GetEntry(int32_t tableIndex)
{
    return tableIndex >= 0 && tableIndex < s_table.count ? s_table.entries[tableIndex] : nullptr;
}

int32_t Code_Count() { return s_table.count; }

void Code_FreeAll()
{
    // Deleting a unit also takes it off the live list; null slots are harmless to delete.
    for (int32_t i = 0; i < s_table.count; ++i) delete s_table.entries[i];
    MM_Free(s_table.entries);
    s_table = CodeTable{};
}

CodeRunHooks g_CodeRunHooks;

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t /*extra*/)
{
    if (!g_GameCodeEnabled || code == nullptr) return true;
    g_ErrorPending = false;
    const OVCScriptRow* row = code->m_pScriptRow;
    if (row != nullptr && row->routine != nullptr) {
        // The cast must match the routine's real signature: scripts take a result and an argument
        // list, here empty, while events take only self and other.
        if (code->m_isScript) {
            ScratchResult scratch;
            reinterpret_cast<CompiledScriptRoutine>(row->routine)(
                self, other, result != nullptr ? result : scratch.get(), 0, nullptr);
        } else {
            reinterpret_cast<CompiledEventRoutine>(row->routine)(self, other);
        }
    } else if (code->m_pBytecode != nullptr && g_CodeRunHooks.runBytecode != nullptr) {
        // A unit without a compiled routine runs its bytecode.
        ProfileMarkScope mark(PROFILE_KIND_SCRIPT, static_cast<uint32_t>(code->m_codeIndex));
        g_CodeRunHooks.runBytecode(code, self, other, result);
    }
    return true;
}

OVObjectBase* Prototype_Create()
{
    RValue value;
    RValue_SetNewStruct(&value);
    OVObjectBase* statics = value.obj;
    statics->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    statics->m_pPrototype = JS_CreateObjectPrototype();
    statics->m_pClassName = "[[Method]]";
    // Registered as a root so that the struct stays alive even when no game value refers to it.
    GC_AddRoot(statics);
    return statics;
}

OVObjectBase* Code_GetStatics(CCode* code)
{
    if (code->m_pStatics != nullptr) return code->m_pStatics;
    // A script's unit and the script share one statics struct, whichever of
    // them is asked first.
    CScript* script = Script_FindByCode(code->m_codeIndex);
    OVObjectBase* statics = script != nullptr ? CScript_GetPrototype(script) : nullptr;
    if (statics == nullptr) {
        statics = Prototype_Create();
        if (script != nullptr) CScript_SetPrototype(script, statics);
    }
    code->m_pStatics = statics;
    return statics;
}

// These three share one allocator: a block from Code_Alloc must be resized and freed through its
// siblings, not through the C library.
void* Code_Alloc(uint64_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
void Code_Free(void* block) { MemoryManager::Free(block); }
void* Code_Realloc(void* block, uint64_t size) { return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__); }
