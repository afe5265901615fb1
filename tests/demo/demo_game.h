// The demo game: a small game with hand-written compiled code that the test
// driver runs and end-to-end tests check. It grows as the runner does.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/script/link_record.h"
#include "tools/gamedata/game_description.h"

namespace demo {

enum Object : int32_t { OBJ_TICKER, OBJ_POINTER, OBJ_TRAVELLER, OBJ_KEEPER, OBJECT_COUNT };
enum Room : int32_t { RM_DEMO, RM_KEEP };

// The persistent traveller changes room at these of its frames and ends the
// game at the last: into the persistent room, back, into it again.
constexpr int32_t kDemoRoomChangeFrames[] = {20, 50, 80};
constexpr int32_t kDemoEndFrame = 120;

void LinkGameCode(OVCLinkRecord* record);
gamedata::GameDescription Description();
// The bytes of the demo's game-data file.
std::vector<uint8_t> GameData();

// What its code counts: steps of tickers, and the traveller's frames.
extern OVCVarRow row_ticks;
extern OVCVarRow row_frames;

}  // namespace demo
