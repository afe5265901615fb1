// The asynchronous event queue is not built yet: a posted event is dropped.
#include "runner/instance/event_services.h"

void AsyncEvent_Post(int32_t /*map*/, int32_t /*subtype*/) {}
