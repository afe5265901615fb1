#include "runner/collections/async_queue.h"

std::vector<PostedAsyncEvent> g_AsyncEventQueue;

void AsyncEvent_Post(int32_t map, int32_t subtype) { g_AsyncEventQueue.push_back({map, subtype}); }

void AsyncEvent_DropPosted() { g_AsyncEventQueue.clear(); }
