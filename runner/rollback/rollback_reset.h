// Puts the rollback flags back as a fresh process has them.
#pragma once

// No rollback session, no game running under it, no managed guard held, and
// the rollback game state as a fresh process has it.
void Rollback_Reset();
