// The queue of asynchronous results: a finished job posts its data map with
// the Other event subtype it raises. Posting needs nothing of event dispatch,
// so any subsystem may post; the asynchronous phase
// (runner/services/async_events.h) hands the events to game code once per step.
#pragma once

#include <cstdint>
#include <vector>

struct PostedAsyncEvent {
    int32_t map;
    int32_t subtype;
};

// Queues the map as the asynchronous event of that Other subtype; game code
// gets it at the next step.
void AsyncEvent_Post(int32_t map, int32_t subtype);
// The events posted and not yet handed over, oldest first.
std::vector<PostedAsyncEvent>& AsyncEvent_Queue();
