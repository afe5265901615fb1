// Corvellan in the driver.
#include "game/link/script_table.h"
#include "tools/drive/drive_game.h"
#include "tools/gamedata/corvellan/corvellan_description.h"

// Gives the driver's main its link function and data writer; unlisted writer slots stay null and
// are skipped.
const DriveGame kDriveGame = {
    "drive-corvellan",
    game::OVC_LinkGameCode,
    {{"--write-game", corvellan::GameData}, {nullptr, nullptr}},
};
