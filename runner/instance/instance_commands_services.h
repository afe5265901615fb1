// What the instance commands use of subsystems built elsewhere: the room
// table and order, the room switching's current room, the rollback frame and
// the debugger link (instance_commands_pending.cpp stands in for the last).
#pragma once

#include <cstdint>

// The index of the running room.
extern int32_t g_CurrentRoomIndex;
// The room transition kind; always 0 in this system.
extern int32_t g_TransitionKind;

// The room table and the room order of the game.
int32_t Room_Count();
bool Room_Exists(int32_t room);
int32_t Room_First();
int32_t Room_Last();
// The room after (before) the room in the room order.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);

// The frame a rollback session is at (predicted); a destroy frame.
int64_t Run_GetCurrentFrame();

// A restart that the debugger link asked for has not happened yet.
bool DebuggerLink_RestartPending();
// Queues a line for the debugger's event view (category 2: game flow).
void Debug_AddEvent(const char* text, int32_t category);
