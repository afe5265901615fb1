// The render states the shell keeps across start-up and frames.
#pragma once

#include <cstdint>

// Render states saved after preparation, put back (and saved again) when the
// game starts, and re-applied at every frame start.
void Shell_SaveRenderStates();
void Shell_RestoreRenderStates();
void Shell_ApplyAllRenderStates();
// At game end: what the game pushed is dropped and the saved set is in force
// again. Nothing changes when nothing was saved.
void Shell_ResetRenderStates();
