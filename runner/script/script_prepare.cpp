// Preparing the scripts once the game data is loaded: binding, then the
// global initialisation code, which in a compiled game binds the game's
// functions as methods of the global object.
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/code.h"
#include "runner/script/compiled_value.h"
#include "runner/script/script.h"
#include "runner/script/script_table_internal.h"

namespace {

constexpr int32_t kRoomCodeEndGame = -100;

// The units stay allocated after they have run. The count covers only those actually made, which
// may be fewer than the array has room for.
struct GlobalInitCodes {
    CCode** codes = nullptr;
    int32_t count = 0;
} s_globals;

bool BindAll()
{
    // Empty slots count as bound. The first failure ends the loop, leaving the later scripts
    // unbound.
    for (int32_t i = 0; i < g_ScriptTable.count; ++i) {
        CScript* script = g_ScriptTable.scripts[i];
        if (script == nullptr || CScript_Bind(script)) continue;
        Error_Show("COMPILATION ERROR in Script: %s\n%s", script->m_pName != nullptr ? script->m_pName : "",
                   g_LastErrorText != nullptr ? g_LastErrorText->Text() : "");
        return false;
    }
    // Routines looked up before binding found nothing.
    ScriptLookup_ClearCaches();
    return true;
}

void RunGlobalInitCodes()
{
    // Also zeroes the count that the loop below uses as its next free place, and does so even when
    // this game has no units.
    ScriptGlobals_Free();
    const uint32_t count = g_GlobalInitCodes.count;
    if (count == 0) return;
    s_globals.codes = static_cast<CCode**>(MM_AllocClear(sizeof(CCode*) * static_cast<uint64_t>(count)));
    auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
    for (uint32_t i = 0; i < count && g_NewRoomCode != kRoomCodeEndGame; ++i) {
        auto* code = new CCode(static_cast<int32_t>(GameData_ListEntry(g_GlobalInitCodes, i)));
        // Stored and counted before it runs, so ScriptGlobals_Free deletes it even if it fails. A
        // failure is shown and the next unit still runs.
        s_globals.codes[s_globals.count++] = code;
        qwl::Value result;
        const bool ran = Code_ExecuteChecked(global, global, code, result.get(), 1);
        if (!ran) Error_ShowText(g_LastErrorText != nullptr ? g_LastErrorText->Text() : "");
    }
}

}  // namespace

bool Script_Prepare()
{
    Method_GetPrototype();
    if (!BindAll()) return false;
    // Must follow binding: a method made by this code finds its script through the row that
    // CScript_Bind sets, and without it would get no statics.
    RunGlobalInitCodes();
    return true;
}

int32_t ScriptGlobals_Count() { return s_globals.count; }

void ScriptGlobals_Free()
{
    // The first preparation comes here with a null array and a count of 0, so both must stay
    // acceptable.
    for (int32_t i = 0; i < s_globals.count; ++i) delete s_globals.codes[i];
    MM_Free(s_globals.codes);
    s_globals = GlobalInitCodes{};
}
