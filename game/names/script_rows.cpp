/*
 * Keeps one unowned pointer to the script table; ScriptRows_Attach has to set it before either
 * lookup, and rows go unchecked.
 */
#include "game/names/script_rows.h"

namespace game {

namespace {

OVCScriptRow* s_scriptTable = nullptr;

}  // namespace

void ScriptRows_Attach(OVCScriptRow* rows) { s_scriptTable = rows; }

CompiledScriptRoutine ScriptRow_Routine(int32_t row) { return reinterpret_cast<CompiledScriptRoutine>(s_scriptTable[row].routine); }

double ScriptRow_Id(int32_t row) { return s_scriptTable[row].idRow->id; }

}  // namespace game
