// Room switching beyond the entry points the start-up sequence and the frame call.
#pragma once

#include <cstdint>

class CRoom;

void Run_StartRoom(int32_t index, bool first);
void Run_EndRoom(bool gameEnding);
void Run_SetCurrentRoom(CRoom* room);

// What room switching reaches of particles, views, layer effects and the
// on-screen virtual keys.
void Room_ResetEffectParticles();
void Room_StartParticles(CRoom* room);
void Room_EndParticles(CRoom* room);
// Calls the named method on the effect of every layer of the room.
void Room_BroadcastEffectMethod(CRoom* room, const char* method);
void Room_EndVirtualKeys(CRoom* room);

// Game speed, counters and drawing defaults for a new game.
void Game_Prepare();
bool Room_Prepare();
// Stops before the first room when the extensions cannot start, and while a
// debugger is to be waited for.
void Run_StartGame();
// A start held for a debugger enters its first room once the debugger no
// longer holds the game; true when it did.
bool Run_ResumeHeldStart();
void Run_SwitchRoom(int32_t room);
void Run_EndGame();
// Carried instances still listed at shut-down.
void Run_FreeInstanceTable();
// The room table and every live room.
void Room_FreeResources();
