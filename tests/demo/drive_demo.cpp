// The demo game in the driver.
#include "tests/demo/demo_game.h"
#include "tools/drive/drive_game.h"

const DriveGame kDriveGame = {
    "drive",
    demo::LinkGameCode,
    {{"--write-demo", demo::GameData}, {"--write-demo-rooms", demo::RoomsGameData}},
};
