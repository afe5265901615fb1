// The asynchronous phase over many results in one step: every delivery
// starts the walk again from the head of the request list, so the cost per
// event grows with what stands ahead of it. Posted events are appended, so
// the head is usually the one being delivered; a record still receiving a
// body at the head is passed (and raises a progress event) on every restart.
#include <benchmark/benchmark.h>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/events/async_events.h"

namespace {

void PostAndWalk(benchmark::State& state, bool receivingAtHead)
{
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        HTTP_REQ_CONTEXT* receiving = nullptr;
        if (receivingAtHead) {
            receiving = new HTTP_REQ_CONTEXT("http://127.0.0.1/", 0, nullptr, nullptr, nullptr);
            AsyncRequest_Link(receiving, false, ASYNC_STATE_RECEIVING);
        }
        for (int32_t i = 0; i < count; ++i)
            AsyncEvent_Post(DsMap_CreateFromPairs(1, "i", static_cast<double>(i), nullptr), 75);
        AsyncEvent_ProcessRequests();
        if (receiving != nullptr) AsyncRequest_Remove(receiving);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PostedEvents(benchmark::State& state) { PostAndWalk(state, false); }
void BM_PostedEventsBehindAReceivingRecord(benchmark::State& state) { PostAndWalk(state, true); }

}  // namespace

BENCHMARK(BM_PostedEvents)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PostedEventsBehindAReceivingRecord)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
