// The compiled game's link record: the script table with the variable-name
// list and the built-in reference list of game/names/link_rows.h, which the
// runner binds at every start-up. The top of the game: it names every routine.
#pragma once

#include <cstdint>

#include "game/names/link_rows.h"
#include "runner/script/link_record.h"

namespace game {

// Fills the record; the runner calls it first when it loads the game.
void OVC_LinkGameCode(OVCLinkRecord* record);

// The script table: row k runs code entry k of the game-data file.
OVCScriptRow* LinkRecord_Scripts();
int32_t LinkRecord_ScriptCount();
// The row that runs the routine of that name, or -1.
int32_t LinkRecord_FindScript(const char* name);

}  // namespace game
