// The queue of asynchronous results: a finished request (an image load, a
// dialog, a network reply) posts its data map with the Other subtype of its
// event; the asynchronous phase (runner/events/async_events.h) hands them
// to game code once per step, oldest first.
#pragma once

#include <cstdint>
#include <vector>

struct PostedAsyncEvent {
    int32_t map;
    int32_t subtype;
};
extern std::vector<PostedAsyncEvent> g_AsyncEventQueue;

// Queues the map as the asynchronous event of that Other subtype; game code
// gets it at the next step.
void AsyncEvent_Post(int32_t map, int32_t subtype);
// Forgets the events posted and not yet dispatched (a reset); their maps stay
// in the map table, whose owner frees them.
void AsyncEvent_DropPosted();
