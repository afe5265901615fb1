// What the game's compiled code hands the runner at start-up.
#pragma once

struct GameLinkRecord;

// Null until the game's compiled code exists.
const GameLinkRecord* Game_LinkRecord();
