// The compiled game's link record: the script table, the variable-name list
// and the built-in reference list the runner binds at every start-up.
#pragma once

#include <cstdint>

#include "game/isa/game_strings.h"
#include "runner/script/link_record.h"

namespace game {

// Fills the record; the runner calls it first when it loads the game.
void LinkGameCode(OVCLinkRecord* record);

// The script table: row k runs code entry k of the game-data file.
OVCScriptRow* LinkRecord_Scripts();
int32_t LinkRecord_ScriptCount();
// The row that runs the routine of that name, or -1.
int32_t LinkRecord_FindScript(const char* name);

// The variable-name list (null-terminated), led by the game's own names.
OVCVarRow** LinkRows_VariableNames();
int32_t LinkRows_VariableNameCount();
int32_t LinkRows_OwnNameCount();
// The built-in reference list (null-terminated).
OVCVarRow** LinkRows_BuiltinReferences();
int32_t LinkRows_BuiltinReferenceCount();

}  // namespace game
