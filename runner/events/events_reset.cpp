/*
 * Drops posted asynchronous events and queued overlay callbacks, then sets the current map index
 * to -1.
 */
#include "runner/events/events_reset.h"

#include "runner/collections/async_queue.h"
#include "runner/events/async_events.h"
#include "runner/events/overlay_callbacks.h"

void Events_Reset()
{
    AsyncEvent_DropPosted();
    DebugOverlay_DropQueuedCallbacks();
    g_AsyncEventCurrentMap = -1;
}
