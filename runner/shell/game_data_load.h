// Loading the game-data file: the two passes over the container
// (runner/gamedata/game_data.h) and the table of chunk readers of every
// subsystem the second pass dispatches to.
#pragma once

#include <cstdint>

#include "runner/gamedata/chunk_view.h"

// Readers of other subsystems' chunks. They get a view of the chunk that can
// check every offset against the file, and answer whether the chunk was sound.
using ChunkReader = bool (*)(const ChunkView& chunk);

// What a load came to. NoFile and Unreadable: nothing was read, and `why`
// says what the reader found. Refused: a pass found the file unsound and
// reported what was wrong.
enum class GameLoadOutcome : uint8_t { Loaded, NoFile, Unreadable, Refused };
struct GameLoadResult {
    GameLoadOutcome outcome = GameLoadOutcome::Refused;
    char why[256] = {};
    explicit operator bool() const { return outcome == GameLoadOutcome::Loaded; }
};

// The one load route, in steps, so the runner can bring its window up
// between the header pass and the chunk pass; everyone else calls Game_Load
// or Game_LoadBlock, which run every step.
//  1. The game data: the file at the path read whole, or a block of the
//     memory manager handed over (the game data owns it from then on, and
//     GameData_Release frees it whatever the load came to).
GameLoadResult GameLoad_ReadFile(const char* path);
GameLoadResult GameLoad_TakeBlock(uint8_t* data, uint32_t size);
//  2. The header pass: the header, strings and variable names.
GameLoadResult GameLoad_HeaderPass();
//  3. The chunk pass. After a refused header pass it sets the tables up empty,
//     as for a run without data, and the load is refused.
GameLoadResult GameLoad_ChunkPass();
// All of it. A failure has been reported ("Failed to load the game" and a
// line saying what was wrong).
GameLoadResult Game_Load(const char* path);
GameLoadResult Game_LoadBlock(uint8_t* data, uint32_t size);

// The two passes over a given block and over the data in g_GameData: what
// the steps above run.
bool Code_Load(uint8_t* data, uint32_t size);
bool LoadGameData();
bool GameData_LoadChunks(uint8_t* data, uint32_t size);
// Frees the block and forgets everything read from it, and what the texture
// pages and backgrounds kept of it.
void GameData_Release();

// The code chunks: the bytecode walk of CODE and the function fix-ups of FUNC.
bool CODE_Walk(const ChunkView& chunk);
bool Code_LinkFunctions(const ChunkView& chunk);
// The lists of code run at game start (GLOB) and end (QWEN).
bool GLOB_Load(const ChunkView& chunk);
bool QWEN_Load(const ChunkView& chunk);
