// Puts the script layer's run-time state back as a fresh process has it.
#pragma once

// The link record in use, whether game code runs, the call in progress and
// the game-wide values (score, lives, health and their display). The
// built-in, script and variable tables are left to their own frees.
void Script_Reset();
