// Debug-overlay button callbacks: queued while the overlay draws, run in the
// next asynchronous pass in click order with one argument, outside the locks
// the pass takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/events/async_events.h"
#include "runner/events/overlay_callbacks.h"
#include "runner/script/script_methods.h"
#include "tests/support/runner_fixture.h"

namespace overlay_callbacks_test {

std::vector<std::string> g_calls;
bool g_locksFree = false;

std::string Describe(const char* who, int32_t argc, RValue** args)
{
    std::string text = std::string(who) + " argc=" + std::to_string(argc);
    if (argc > 0) text += " kind=" + std::to_string(RValue_Kind(args[0])) + " value=" +
                          std::to_string(RValue_ToReal(args[0]));
    return text;
}

RValue* First(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    g_calls.push_back(Describe("first", argc, args));
    return result;
}
RValue* Second(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    g_calls.push_back(Describe("second", argc, args));
    return result;
}

// Another thread takes both locks of the asynchronous pass while the
// callback runs; it can only when the pass has let them go.
RValue* TakesTheLocks(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    std::packaged_task<void()> task([] {
        MutexLock requests(AsyncRequest_Mutex());
        DsLockScope maps;
    });
    std::future<void> done = task.get_future();
    std::thread other(std::move(task));
    g_locksFree = done.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    other.detach();  // on failure it finishes once the pass lets go
    return result;
}

class OverlayCallbacks : public test_support::RunnerTest {
protected:
    void SetUp() override { g_calls.clear(); }

    static void Queue(CompiledScriptRoutine routine, const char* json = nullptr)
    {
        RValue method;
        RValue_InitMethod(&method, routine, nullptr);
        DebugOverlay_QueueCallback(&method, json != nullptr ? strdup(json) : nullptr);
        RValue_Release(&method);
    }
};

TEST_F(OverlayCallbacks, ClicksOfOneFrameRunInOrderInTheNextPassWithTheRealZero)
{
    Queue(First);
    Queue(Second);
    Queue(First);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(DebugOverlay_QueuedCallbackCount(), 3);

    AsyncEvent_ProcessRequests();
    const std::string zero = " argc=1 kind=" + std::to_string(VALUE_REAL) + " value=0.000000";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first" + zero, "second" + zero, "first" + zero}));
    EXPECT_EQ(DebugOverlay_QueuedCallbackCount(), 0);

    // Nothing runs twice.
    AsyncEvent_ProcessRequests();
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(OverlayCallbacks, JsonTextBecomesTheArgument)
{
    Queue(First, "12.5");
    AsyncEvent_ProcessRequests();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first argc=1 kind=" + std::to_string(VALUE_REAL) + " value=12.500000"}));
}

TEST_F(OverlayCallbacks, CallbacksRunOutsideTheLocksOfThePass)
{
    g_locksFree = false;
    Queue(TakesTheLocks);
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(g_locksFree);
}

}  // namespace overlay_callbacks_test
