// The game a driver program runs: its compiled code and the data files it
// can write. Each driver program links one definition of kDriveGame.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/shell/startup.h"

struct DriveGameWriter {
    const char* option;  // "--write-demo"; null ends the list early
    std::vector<uint8_t> (*write)();
};

struct DriveGame {
    const char* program;  // for the usage text
    GameLinkFunction link;
    DriveGameWriter writers[4];
};

extern const DriveGame kDriveGame;
