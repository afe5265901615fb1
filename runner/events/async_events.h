// Asynchronous events: results that arrive outside the step (the request
// list of runner/collections/async_queue.h) reach game code once per step as
// Other events 60 to 80, each with its data map.
#pragma once

#include <cstdint>

#include "runner/collections/ds_registry.h"  // g_AsyncEventCurrentMap

// The asynchronous phase: lets the HTTP workers' ends be seen, takes the
// request lock and the data-structure lock, runs the overlay's queued calls
// and walks the request list. A completed record (state 7) has its event
// dispatched with its map as the current asynchronous map; the map is
// destroyed, the record's cleanup runs and the record is deleted, and the
// walk starts again from the head, so a record completed or posted by that
// event is delivered in the same walk. A record receiving an HTTP body
// (state 3) gets a progress event 62 on each pass.
void AsyncEvent_ProcessRequests();
// Raises the asynchronous event on the room's sequences and then on every
// instance whose object has it; also while a room change is pending.
// Subtypes 65 and 76 to 79 never reach objects this way.
void AsyncEvent_Dispatch(int32_t subtype);
