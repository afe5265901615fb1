// A tiny game with hand-written compiled code, the way the real game's code
// is written against the runner: its link record and its game-data description.
#pragma once

#include "runner/script/link_record.h"
#include "tools/gamedata/game_description.h"

namespace test_game {

enum Object : int32_t { OBJ_PARENT, OBJ_CHILD, OBJ_FAILING, OBJ_CALLER, OBJECT_COUNT };

void LinkGameCode(OVCLinkRecord* record);
gamedata::GameDescription Description();

// The rows compiled code names its variables and built-ins by.
extern OVCVarRow row_created;
extern OVCVarRow row_value;
extern OVCVarRow row_seen_other;
extern OVCVarRow row_triple;
extern OVCVarRow ref_show_debug_message;
extern OVCVarRow ref_missing;
extern OVCScriptRow scripts[];

}  // namespace test_game
