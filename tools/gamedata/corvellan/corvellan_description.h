// Corvellan's game-data file: what the writer is given to make data.win.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamedata/game_description.h"

namespace corvellan {

// The room's instances, in creation order: object index and layer depth.
struct RoomInstancePlan {
    int32_t object;
    const char* layer;
    int32_t depth;
};
extern const RoomInstancePlan kRoomInstances[8];

// The face the four fonts are baked from.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The description; its code entries, scripts and events come from the
// compiled game's script table, events bound by routine name.
gamedata::GameDescription Description();
std::vector<uint8_t> GameData();

}  // namespace corvellan
