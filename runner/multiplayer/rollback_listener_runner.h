// The runner's side of a rollback session: the listener the back ends call to
// save, load, log and compare the game state, to simulate a frame and to
// report their events, and the routines around it (player objects,
// persistent references, the state summary, leaving).
#pragma once

#include <cstdint>

class CLayer;
class OVObjectBase;
class SessionListener;
struct RollbackEvent;

// The one listener of the process.
SessionListener* Rollback_GetListener();
// Simulates one frame; the shell installs it (the frame's update lives there).
extern bool (*g_RollbackSimulateFrame)();
// Hands the runner's frames to the session (the rollback frame), and with
// rollbackActive marks destroyed managed instances for rollback; the shell installs it.
extern void (*g_RollbackTakeFrames)(bool rollbackActive);
bool Rollback_OnEvent(RollbackEvent* event);
// Script events: the rollback start event and the rollback event (Other 77, 78).
constexpr int32_t ROLLBACK_START_EVENT = 77;
constexpr int32_t ROLLBACK_EVENT = 78;
// Sets the event id and parameter (a new struct the caller filled, or none) and runs the event on every instance.
void Rollback_RunEvent(int32_t subtype, int32_t id, OVObjectBase* param);
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
void Rollback_CheckPersistentReferences();
void Rollback_SetPlayerStatus(int32_t player, const char* text);
void Rollback_RequestLeave();
// Called for events shown to the player when display events is on; does nothing.
void Rollback_EventHook();
// A new plain struct (class "___struct___").
OVObjectBase* Rollback_NewStruct();
