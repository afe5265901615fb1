// Loading the game-data file: the two passes over the container
// (runner/gamedata/game_data.h) and the table of chunk readers of every
// subsystem the second pass dispatches to.
#pragma once

#include <cstdint>

#include "runner/gamedata/chunk_view.h"

// Readers of other subsystems' chunks. They get a view of the chunk that can
// check every offset against the file, and answer whether the chunk was sound.
using ChunkReader = bool (*)(const ChunkView& chunk);
void GameData_SetChunkReader(uint32_t tag, ChunkReader reader);

// Reads the whole file into memory and runs both passes: the load entry point
// the start-up sequence wraps. False after a failure, which has been reported
// ("Failed to load the game" and a line saying what was wrong).
bool GameData_LoadFile(const char* path);
// The two passes over data already in g_GameData.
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
