// Registration of the global built-in variables after the instance rows,
// and what their families share.
#include "runner/room/variables/global_variables.h"

#include "runner/core/value/value.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/script/builtin_variables.h"

// Fills the built-in variable table with the game-wide rows and keeps the helpers their getters
// and setters share. Other subsystems place their row spans in this object first; registration
// then reads it once, so a span assigned later adds nothing. Rows are added strictly in list
// order, because position in the table decides a variable's id.
GlobalVariableFamilies g_GlobalVariableFamilies;

namespace global_variables {

// Null and empty both give a lone backslash. "saves" becomes "saves\", while "saves/" is returned
// unchanged because either slash counts as a separator.
std::string WithTrailingSeparator(const char* folder)
{
    std::string text = folder != nullptr ? folder : "";
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text.push_back('\\');
    return text;
}

bool String(RValue* out, const char* text)
{
    // The old value is released first, since the initialisation that follows overwrites out.
    RValue_Release(out);
    RValue_InitString(out, text);
    return true;
}

bool StringRecord(RValue* out, RefString* record)
{
    if (record == nullptr) return String(out, "");
    RValue_SetStringRecord(out, record);
    return true;
}

void SetStringRecord(RefString** slot, const RValue* value)
{
    RefString* kept = RValue_Kind(value) == VALUE_STRING ? value->str : nullptr;
    // Counted up before the old record is released. If the slot already holds this same record
    // with a count of 1, it goes to 2 and back to 1 instead of reaching 0. A value that is not a
    // string leaves the slot null.
    if (kept != nullptr) ++kept->m_refCount;
    if (*slot != nullptr) (*slot)->Release();
    *slot = kept;
}

}  // namespace global_variables

void BuiltinVar_RegisterGlobalVariables()
{
    for (auto family : {GlobalVariables_ArgumentRows(), GlobalVariables_ConstantRows(), GlobalVariables_RoomOrderRows(),
                        GlobalVariables_ScoreRows(), GlobalVariables_GameRows(), GlobalVariables_RoomRows(),
                        g_GlobalVariableFamilies.input, GlobalVariables_CursorRows(), GlobalVariables_CaptionRows(),
                        GlobalVariables_TimeRows(), GlobalVariables_SystemRows(), g_GlobalVariableFamilies.audio})
        for (const GlobalVariableRow& row : family) BuiltinVar_Add(row.name, row.getter, row.setter);
    // Must stay between the two loops, or the ids of the rows after it would shift.
    BuiltinVar_RegisterOSVariables();
    for (auto family : {GlobalVariables_RollbackRows(), g_GlobalVariableFamilies.wallpaper})
        for (const GlobalVariableRow& row : family) BuiltinVar_Add(row.name, row.getter, row.setter);
}

void GlobalVariables_ResetRunValues()
{
    g_Score = 0;
    g_Lives = -1;
    g_Health = 100.0;
    g_CursorSprite = -1;
    g_ShowScore = true;
    g_ShowScoreSet = false;
    g_ShowLives = false;
    g_ShowHealth = false;
    g_FontTexturePageSize = 1024;
    // Walks the addresses of the captions so that each one can be nulled after its release; a
    // second reset then finds nothing to release.
    for (RefString** caption : {&g_CaptionScore, &g_CaptionLives, &g_CaptionHealth}) {
        if (*caption != nullptr) (*caption)->Release();
        *caption = nullptr;
    }
}

void BuiltinVar_RegisterOSVariables()
{
    for (const GlobalVariableRow& row : g_GlobalVariableFamilies.os) BuiltinVar_Add(row.name, row.getter, row.setter);
}
