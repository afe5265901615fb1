// The showcase game in the driver: one room per area of the runner, the
// area chosen by CORVELLAN_SHOWCASE_AREA (tests/showcase/showcase_game.h).
#include "tests/showcase/showcase_game.h"
#include "tools/drive/drive_game.h"

const DriveGame kDriveGame = {
    "drive-showcase",
    showcase::LinkGameCode,
    {{"--write-showcase", showcase::GameData},
     {"--write-showcase-bytecode", showcase::BytecodeGameData},
     {"--write-showcase-debugger-input", showcase::DebuggerPlayback},
     {"--write-showcase-audiogroup1", showcase::AudioGroupFile}},
};
