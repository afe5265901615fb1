// Readers of the chunks the game-data container handles itself.
#pragma once

#include "runner/shell/chunk_view.h"

bool GameHeader_ReadFirstPass(const ChunkView& chunk);
bool GEN8_Load(const ChunkView& chunk);
bool STRG_Load(const ChunkView& chunk);
bool GLOB_Load(const ChunkView& chunk);
bool QWEN_Load(const ChunkView& chunk);
bool FEAT_Load(const ChunkView& chunk);
bool CODE_Walk(const ChunkView& chunk);
bool Code_LinkFunctions(const ChunkView& chunk);
bool NINE_Load(const ChunkView& chunk);
