// The request list and the asynchronous phase's walk over it: posted events
// in order with their maps, progress events of records still receiving,
// polled records, header parsing, and what is and is not delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/events/async_events.h"
#include "tests/support/async_event_log.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace async_requests_test {

using test_support::AsyncEventLog;

class AsyncRequests : public test_support::RunnerTest {
protected:
    static int32_t Map(const char* tag) { return DsMap_CreateFromPairs(1, "tag", 0.0, tag); }

    AsyncEventLog m_log;
};

TEST_F(AsyncRequests, PostedEventsArriveInOrderWithTheirMapsWhichAreDestroyedAfter)
{
    const int32_t a = Map("A");
    const int32_t b = Map("B");
    const int32_t idA = AsyncEvent_Post(a, 62)->id;
    const int32_t idB = AsyncEvent_Post(b, 75)->id;
    EXPECT_LT(idA, idB);
    AsyncEvent_ProcessRequests();

    ASSERT_EQ(m_log.Seen().size(), 2u);
    EXPECT_EQ(m_log.Seen()[0].subtype, 62);
    EXPECT_EQ(m_log.Seen()[0].map, a);
    EXPECT_EQ(m_log.Seen()[0]["tag"], "A");
    EXPECT_EQ(m_log.Seen()[1].subtype, 75);
    EXPECT_EQ(m_log.Seen()[1]["tag"], "B");
    EXPECT_EQ(g_AsyncEventCurrentMap, -1);
    EXPECT_EQ(DsMap_Get(a), nullptr);
    EXPECT_EQ(DsMap_Get(b), nullptr);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
}

// Game code that posts an event from its asynchronous event: the walk starts
// again from the head after each delivery, so the new event arrives in the
// same step, behind the ones already waiting.
void (*g_logHook)(CRoom*, int32_t, int32_t) = nullptr;
void PostFromTheFirstEvent(CRoom* room, int32_t type, int32_t subtype)
{
    g_logHook(room, type, subtype);
    if (test_support::g_SeenEvents.size() != 1) return;
    qwl::Value map;
    RValue_InitRefTyped(map.get(), REFTYPE_DS_MAP, DsMap_CreateFromPairs(1, "tag", 0.0, "posted"));
    test_support::CallBuiltin("event_perform_async", nullptr, {75.0, map});
}

TEST_F(AsyncRequests, AnEventPostedFromAnAsynchronousEventArrivesInTheSameStep)
{
    int32_t id = -1;
    if (!Builtin_Find("event_perform_async", &id)) BuiltinRegistry_RegisterGroups();
    g_logHook = g_LayerElementHooks.performRoomEvent;
    g_LayerElementHooks.performRoomEvent = PostFromTheFirstEvent;
    AsyncEvent_Post(Map("first"), 62);
    AsyncEvent_Post(Map("second"), 63);
    AsyncEvent_ProcessRequests();
    g_LayerElementHooks.performRoomEvent = g_logHook;

    ASSERT_EQ(m_log.Seen().size(), 3u);
    EXPECT_EQ(m_log.Seen()[0]["tag"], "first");
    EXPECT_EQ(m_log.Seen()[1]["tag"], "second");
    EXPECT_EQ(m_log.Seen()[2]["tag"], "posted");
    EXPECT_EQ(m_log.Seen()[2].subtype, 75);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
}

// Sub-types objects never receive, and a process answer below 60: no event,
// and the map is destroyed all the same.
int32_t g_answeredMap = -1;
int32_t AnswerFiftyNine(HTTP_REQ_CONTEXT*, void*, int32_t* map)
{
    *map = g_answeredMap = DsMap_CreateFromPairs(0);
    return 59;
}

TEST_F(AsyncRequests, UndeliveredSubtypesStillDestroyTheirMaps)
{
    std::vector<int32_t> maps;
    for (int32_t subtype : {65, 77, 81}) {
        maps.push_back(Map("x"));
        AsyncEvent_Post(maps.back(), subtype);
    }
    HTTP_REQ_CONTEXT* low = new HTTP_REQ_CONTEXT(nullptr, 0, AnswerFiftyNine, nullptr, nullptr);
    AsyncRequest_Link(low, false, ASYNC_STATE_COMPLETED);
    g_answeredMap = -1;
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(m_log.Seen().empty());
    for (int32_t map : maps) EXPECT_EQ(DsMap_Get(map), nullptr) << map;
    ASSERT_GE(g_answeredMap, 0);
    EXPECT_EQ(DsMap_Get(g_answeredMap), nullptr);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
}

TEST_F(AsyncRequests, AnEventPostedWithABufferFreesTheBufferAfterIt)
{
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    AsyncEvent_PostWithBuffer(Map("data"), buffer, 68);
    EXPECT_NE(Buffer_Get(buffer), nullptr);
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(m_log.Seen().size(), 1u);
    EXPECT_EQ(m_log.Seen()[0].subtype, 68);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

// A record receiving a body that stands ahead of a completed one: a progress
// event, the completed record's event, and (the walk starting again from the
// head) a second progress event in the same step.
TEST_F(AsyncRequests, AReceivingRecordAheadOfACompletedOneGetsTwoProgressEvents)
{
    AsyncEvent_Post(Map("done"), 63);  // appended: behind the receiving record below
    auto* receiving = new HTTP_REQ_CONTEXT("http://127.0.0.1/big", 64, AnswerFiftyNine, nullptr, nullptr);
    receiving->contentLength = 1000;
    receiving->dataLength = 250;
    const int32_t id = AsyncRequest_Link(receiving, false, ASYNC_STATE_RECEIVING);
    AsyncEvent_ProcessRequests();

    ASSERT_EQ(m_log.Seen().size(), 3u);
    for (size_t i : {0u, 2u}) {
        const test_support::SeenEvent& progress = m_log.Seen()[i];
        EXPECT_EQ(progress.subtype, 62);
        EXPECT_EQ(progress["id"], std::to_string(id));
        EXPECT_EQ(progress["status"], "1");
        EXPECT_EQ(progress["url"], "http://127.0.0.1/big");
        EXPECT_EQ(progress["contentLength"], "1000");
        EXPECT_EQ(progress["sizeDownloaded"], "250");
        EXPECT_EQ(DsMap_Get(progress.map), nullptr);
    }
    EXPECT_EQ(m_log.Seen()[1]["tag"], "done");
    // Still listed: it is the producer's to complete.
    EXPECT_EQ(AsyncRequest_Head(), receiving);
    AsyncRequest_Remove(receiving);
}

int32_t g_polls = 0;
void CompleteOnSecondPoll(HTTP_REQ_CONTEXT* request)
{
    if (++g_polls == 2) request->state = ASYNC_STATE_COMPLETED;
}
int32_t AnswerDialog(HTTP_REQ_CONTEXT* request, void*, int32_t* map)
{
    *map = DsMap_CreateFromPairs(1, "id", static_cast<double>(request->id), nullptr);
    return 63;
}
bool g_cleanedUp = false;
void NoteCleanup(HTTP_REQ_CONTEXT*) { g_cleanedUp = true; }

TEST_F(AsyncRequests, APollThatCompletesItsRecordHasItDeliveredInTheSamePass)
{
    g_polls = 0;
    g_cleanedUp = false;
    auto* polled = new HTTP_REQ_CONTEXT(nullptr, 0, AnswerDialog, NoteCleanup, nullptr);
    polled->poll = CompleteOnSecondPoll;
    AsyncRequest_Link(polled, false);
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(m_log.Seen().empty());
    EXPECT_FALSE(g_cleanedUp);
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(m_log.Seen().size(), 1u);
    EXPECT_EQ(m_log.Seen()[0].subtype, 63);
    EXPECT_TRUE(g_cleanedUp);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
}

TEST_F(AsyncRequests, AnInactiveRecordIsNeitherPolledNorDelivered)
{
    g_polls = 0;
    auto* idle = new HTTP_REQ_CONTEXT(nullptr, 0, AnswerDialog, nullptr, nullptr);
    idle->poll = CompleteOnSecondPoll;
    idle->active = 0;
    AsyncRequest_Link(idle, false, ASYNC_STATE_COMPLETED);
    AsyncEvent_ProcessRequests();
    EXPECT_EQ(g_polls, 0);
    EXPECT_TRUE(m_log.Seen().empty());
    EXPECT_EQ(AsyncRequest_Head(), idle);
}

TEST_F(AsyncRequests, ResponseHeadersKeepTheFirstValueOfARepeatedName)
{
    HTTP_REQ_CONTEXT record("u", 0, nullptr, nullptr, nullptr);
    record.SetResponseHeaders("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Twice: 1\r\nX-Twice: 2\r\n\r\n");
    record.SetResponseHeaders(nullptr);
    EXPECT_EQ(test_support::MapText(record.headerMap),
              (std::map<std::string, std::string>{{"Content-Type", "text/plain"}, {"X-Twice", "1"}}));
    const int32_t map = record.headerMap;
    record.Release();
    EXPECT_EQ(DsMap_Get(map), nullptr);
}

TEST_F(AsyncRequests, ARecordStartsAsTheListExpects)
{
    HTTP_REQ_CONTEXT record("name", 8, nullptr, nullptr, nullptr);
    EXPECT_EQ(record.state, ASYNC_STATE_CREATED);
    EXPECT_EQ(record.status, 200);
    EXPECT_EQ(record.contentLength, -1);
    EXPECT_EQ(record.bufferCapacity, 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(record.buffer[i], 0xFF);
    EXPECT_STREQ(record.name, "name");
    EXPECT_NE(DsMap_Get(record.headerMap), nullptr);
    EXPECT_TRUE(record.GrowBuffer(100));
    EXPECT_EQ(record.buffer[7], 0xFF);
}

// A record left in the list at a reset has its cleanup run; the map of a
// posted event that never ran goes with it.
TEST_F(AsyncRequests, DroppingTheListRunsEachCleanup)
{
    g_cleanedUp = false;
    const int32_t map = Map("never");
    AsyncEvent_Post(map, 62);
    AsyncRequest_Link(new HTTP_REQ_CONTEXT(nullptr, 0, AnswerDialog, NoteCleanup, nullptr), false);
    AsyncEvent_DropPosted();
    EXPECT_TRUE(g_cleanedUp);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
    EXPECT_EQ(AsyncRequest_NextId(), 0);
}

}  // namespace async_requests_test
