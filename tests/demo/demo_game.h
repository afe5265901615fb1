// The demo game: a small game with hand-written compiled code that the test
// driver runs and end-to-end tests check. It grows as the runner does.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/script/link_record.h"
#include "tools/gamedata/game_description.h"

namespace demo {

enum Object : int32_t { OBJ_TICKER, OBJ_POINTER, OBJECT_COUNT };

void LinkGameCode(OVCLinkRecord* record);
gamedata::GameDescription Description();
// The bytes of the demo's game-data file.
std::vector<uint8_t> GameData();

// What its code counts: steps of tickers.
extern OVCVarRow row_ticks;

}  // namespace demo
