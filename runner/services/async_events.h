// Asynchronous events: results that arrive outside the step (posted with
// AsyncEvent_Post, declared in runner/instance/event_services.h) reach game
// code once per step as Other events 60 to 80, each with its data map.
#pragma once

#include <cstdint>

// The asynchronous phase: every event posted before it began is dispatched
// with its map as the current asynchronous map, and the map is freed after.
void AsyncEvent_ProcessRequests();
// Raises the asynchronous event on the room's sequences and then on every
// instance whose object has it; also while a room change is pending.
// Subtypes 65 and 76 to 79 never reach objects this way.
void AsyncEvent_Dispatch(int32_t subtype);
// The map of the asynchronous event being dispatched; -1 outside one.
extern int32_t g_AsyncEventCurrentMap;
// Forgets the events posted and not yet dispatched (a reset); their maps stay
// in the map table, whose owner frees them.
void AsyncEvent_DropPosted();
