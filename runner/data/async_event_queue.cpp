/*
 * Keeps posted events in one process-wide vector, which its reader empties through the reference.
 */
#include "runner/data/async_event_queue.h"

namespace {

std::vector<PostedAsyncEvent> s_posted;

}  // namespace

void AsyncEvent_Post(int32_t map, int32_t subtype) { s_posted.push_back({map, subtype}); }

std::vector<PostedAsyncEvent>& AsyncEvent_Queue() { return s_posted; }
