/*
 * Drops undispatched asynchronous events and sets the current map to none.
 */
#include "runner/services/services_reset.h"

#include "runner/collections/async_queue.h"
#include "runner/services/async_events.h"

void Services_Reset()
{
    AsyncEvent_DropPosted();
    g_AsyncEventCurrentMap = -1;
}
