// Callbacks of debug-overlay buttons. A button is clicked while the overlay
// draws at the end of a frame, where game code must not run, so the click
// is queued and the game's function runs in the next step's asynchronous
// pass, with the global object as self and other, in click order.
#pragma once

#include <cstdint>

struct RValue;

// Queues a call of the function value (copied). A JSON text, a heap text
// handed over and released with free, is parsed into the one argument;
// without one the argument is the real 0.
void DebugOverlay_QueueCallback(const RValue* function, char* jsonText);
// The drain at the start of the asynchronous pass, which holds "HttpMutex"
// and "DsMutex" while it runs the callbacks as it does while it runs the
// events (both re-entrant: a callback may make requests and use maps).
void DebugOverlay_RunQueuedCallbacks();
int32_t DebugOverlay_QueuedCallbackCount();
// Drops what is queued (the run's end, a reset).
void DebugOverlay_DropQueuedCallbacks();
