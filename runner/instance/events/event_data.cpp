// The data map of the event being run, which event_data reads.
#include "runner/instance/events/event_dispatch.h"

namespace {

int32_t s_currentDataMap = -1;

}  // namespace

int32_t Event_GetCurrentDataMap() { return s_currentDataMap; }
void Event_SetCurrentDataMap(int32_t map) { s_currentDataMap = map; }
