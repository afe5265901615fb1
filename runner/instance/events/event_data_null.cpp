// Replaced when the events that carry a data map land (gestures, skeleton
// animation events, sequence broadcast messages): until then no event has one.
#include "runner/instance/events/event_dispatch.h"

int32_t Event_GetCurrentDataMap() { return -1; }
