// Asynchronous events: results that arrive outside the step (posted with
// AsyncEvent_Post, runner/collections/async_queue.h) reach game code once per step
// as Other events 60 to 80, each with its data map.
#pragma once

#include <cstdint>

#include "runner/collections/ds_registry.h"  // g_AsyncEventCurrentMap

// The asynchronous phase: every event posted before it began is dispatched
// with its map as the current asynchronous map, and the map is freed after.
void AsyncEvent_ProcessRequests();
// Raises the asynchronous event on the room's sequences and then on every
// instance whose object has it; also while a room change is pending.
// Subtypes 65 and 76 to 79 never reach objects this way.
void AsyncEvent_Dispatch(int32_t subtype);
