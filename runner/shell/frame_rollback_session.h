// The runner's frame while a rollback session exists, and the simulation of
// one frame that the session's back end asks for.
#pragma once

#include <cstdint>

void Rollback_Frame(uint8_t* flag);
// False when the frame was not simulated (no inputs, a reset, a refused room
// change or the game ending).
bool Rollback_SimulateFrame();
// Installs the shell's routines in the hooks the session listener and the
// rollback built-ins call.
void RollbackFrame_InstallHooks();
