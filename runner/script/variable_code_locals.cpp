// The names of each bytecode code unit's locals, kept for the debugger.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/code_locals.h"

namespace {

CodeLocals* s_units = nullptr;
// Counts the units whose reading has begun, not those the table announces, so the free loop stays
// right after a load that broke off.
int32_t s_unitCount = 0;

bool Fail(uint32_t at)
{
    GameData_Fail("The code-locals table is cut off or names a text outside the file at byte %u of its chunk", at);
    return false;
}

// One unit's record at `at`; `at` moves past it.
bool ReadUnit(const ChunkView& chunk, uint32_t* at, CodeLocals* unit)
{
    // A record is a count and a name offset, then 8 bytes per local with the name offset in the
    // second word; two locals make 24 bytes.
    uint32_t count = 0;
    uint32_t nameOffset = 0;
    if (!chunk.Word(*at, &count) || !chunk.Word(*at + 4, &nameOffset)) return Fail(*at);
    *at += 8;
    // Checked before the count sizes an allocation, and it keeps the reads in the loop inside the
    // chunk.
    if (count > (chunk.length - *at) / 8) return Fail(*at);
    const char* codeName = chunk.Text(nameOffset);
    // The position has already moved past the header, so 4 back is the name offset's word.
    if (codeName == nullptr) return Fail(*at - 4);

    unit->codeName = String_Duplicate(codeName);
    // The extra entry keeps the allocation from being empty when a unit has no locals.
    unit->names = static_cast<char**>(MM_AllocClear(sizeof(char*) * (count + 1u)));
    for (uint32_t k = 0; k < count; ++k, *at += 8) {
        uint32_t localNameOffset = 0;
        chunk.Word(*at + 4, &localNameOffset);
        const char* name = chunk.Text(localNameOffset);
        if (name == nullptr) return Fail(*at + 4);
        unit->names[k] = String_Duplicate(name);
        // Raised after each copy, so a failure leaves the count at the names that
        // Variable_FreeCodeLocals has to free.
        unit->count = static_cast<int32_t>(k + 1);
    }
    return true;
}

}  // namespace

bool Variable_LoadCodeLocals(const ChunkView& chunk, uint32_t offset)
{
    Variable_FreeCodeLocals();
    g_VariableNameHooks.freeCodeLocals = Variable_FreeCodeLocals;
    uint32_t units = 0;
    if (!chunk.Word(offset, &units) || units > (chunk.length - offset - 4) / 8) return Fail(offset);
    uint32_t at = offset + 4;
    s_units = static_cast<CodeLocals*>(MM_AllocClear(sizeof(CodeLocals) * (units + 1u)));
    for (uint32_t i = 0; i < units; ++i) {
        // Counted before reading, so a unit that fails halfway is freed too. That happens at the
        // next load or free, not here.
        ++s_unitCount;
        if (!ReadUnit(chunk, &at, &s_units[i])) return false;
    }
    return true;
}

int32_t Variable_CodeLocalsCount() { return s_unitCount; }

const CodeLocals* Variable_GetCodeLocals(int32_t unit)
{
    return unit >= 0 && unit < s_unitCount ? &s_units[unit] : nullptr;
}

void Variable_FreeCodeLocals()
{
    for (int32_t i = 0; i < s_unitCount; ++i) {
        for (int32_t k = 0; k < s_units[i].count; ++k) String_Free(s_units[i].names[k]);
        MM_Free(s_units[i].names);
        String_Free(s_units[i].codeName);
    }
    MM_Free(s_units);
    s_units = nullptr;
    s_unitCount = 0;
}
