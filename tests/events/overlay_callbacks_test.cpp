// Debug-overlay button callbacks: queued while the overlay draws, run in the
// next asynchronous pass in click order with one argument, under the locks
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
    if (argc > 0) text += " kind=" + std::to_string(RValue_Kind(args[0]));
    if (argc > 0 && RValue_Kind(args[0]) != VALUE_UNDEFINED) text += " value=" + std::to_string(RValue_ToReal(args[0]));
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

// Another thread asks for both locks of the asynchronous pass while the
// callback runs: like every event of the pass, the callback runs under
// them, so the other thread gets them only once the pass has let them go.
std::thread g_other;
std::future<void> g_otherDone;
RValue* AsksForTheLocks(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    std::packaged_task<void()> task([] {
        MutexLock requests(AsyncRequest_Mutex());
        DsLockScope maps;
    });
    g_otherDone = task.get_future();
    g_other = std::thread(std::move(task));
    g_locksFree = g_otherDone.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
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
    // Null, or a text that does not parse, gives undefined rather than 0.
    Queue(Second, "null");
    Queue(Second, "]");
    AsyncEvent_ProcessRequests();
    const std::string undefined = "second argc=1 kind=" + std::to_string(VALUE_UNDEFINED);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first argc=1 kind=" + std::to_string(VALUE_REAL) + " value=12.500000",
                                                 undefined, undefined}));
}

TEST_F(OverlayCallbacks, CallbacksRunUnderTheLocksOfThePass)
{
    g_locksFree = true;
    Queue(AsksForTheLocks);
    AsyncEvent_ProcessRequests();
    EXPECT_FALSE(g_locksFree);
    ASSERT_TRUE(g_other.joinable());
    EXPECT_EQ(g_otherDone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    g_other.join();
}

}  // namespace overlay_callbacks_test
