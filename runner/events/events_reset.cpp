#include "runner/events/events_reset.h"

#include "runner/collections/async_queue.h"
#include "runner/events/async_events.h"

void Events_Reset()
{
    AsyncEvent_DropPosted();
    g_AsyncEventCurrentMap = -1;
}
