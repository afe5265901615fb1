// HTTP requests against a loopback server of the test's own: the final
// event and its map, failures, progress, parking, the built-ins' bodies and
// destinations, and headless runs reaching what windowed runs reach.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/value/conversions.h"
#include "runner/events/async_events.h"
#include "runner/net/http.h"
#include "runner/script/builtin_table.h"
#include "tests/net/loopback_server.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/async_event_log.h"
#include "tests/support/builtin_calls.h"

namespace http_test {

using loopback::Ok;
using loopback::RefusingPort;
using loopback::Request;
using loopback::Response;
using loopback::Server;
using test_support::SeenEvent;

class Http : public test_support::StorageTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        // Threads end before the server that serves them goes.
        HTTP_StopAll();
        Builtin_FreeTable();
        g_RunnerOptions.headless = false;
        StorageTest::TearDown();
    }

    double Get(const std::string& url) { return Num("http_get", {qwl::Value(url.c_str())}); }

    // Steps until the predicate holds (or five seconds pass).
    bool StepUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            AsyncEvent_ProcessRequests();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The final events (status other than 1) seen so far.
    std::vector<SeenEvent> Finals() const
    {
        std::vector<SeenEvent> finals;
        for (const SeenEvent& event : m_log.Seen())
            if (event["status"] != "1") finals.push_back(event);
        return finals;
    }
    bool FinalsReach(size_t count)
    {
        return StepUntil([&] { return Finals().size() >= count; });
    }

    test_support::AsyncEventLog m_log;
};

TEST_F(Http, AGetGivesOneEventWithTheBodyStatusAndHeaders)
{
    Server server([](const Request&) { return Ok("hello", "X-Served-By: loopback\r\n"); });
    const double id = Get(server.Url("/info.txt"));
    ASSERT_GE(id, 0);
    ASSERT_TRUE(FinalsReach(1));
    AsyncEvent_ProcessRequests();

    ASSERT_EQ(Finals().size(), 1u);
    const SeenEvent event = Finals()[0];
    EXPECT_EQ(event.subtype, 62);
    EXPECT_EQ(event["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(event["status"], "0");
    EXPECT_EQ(event["result"], "hello");
    EXPECT_EQ(event["http_status"], "200");
    EXPECT_EQ(event["url"], server.Url("/info.txt"));
    // The header map lived until the event ended; it goes with the request.
    const int32_t headers = static_cast<int32_t>(std::stod(event["response_headers"]));
    EXPECT_EQ(test_support::MapText(headers), (std::map<std::string, std::string>{}));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Quillwork HTTP");
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
    EXPECT_EQ(HTTP_RunningThreads(), 0);
}

// The header map as game code sees it inside the event.
std::map<std::string, std::string> g_headersInEvent;
TEST_F(Http, TheResponseHeadersAreAMapDuringTheEvent)
{
    Server server([](const Request&) { return Ok("x", "X-Served-By: loopback\r\n"); });
    g_headersInEvent.clear();
    g_LayerElementHooks.performRoomEvent = [](CRoom*, int32_t, int32_t) {
        const auto pairs = test_support::MapText(g_AsyncEventCurrentMap);
        const auto found = pairs.find("response_headers");
        if (found != pairs.end())
            g_headersInEvent = test_support::MapText(static_cast<int32_t>(std::stod(found->second)));
    };
    Get(server.Url("/"));
    ASSERT_TRUE(StepUntil([] { return !g_headersInEvent.empty(); }));
    EXPECT_EQ(g_headersInEvent["X-Served-By"], "loopback");
    EXPECT_EQ(g_headersInEvent["Content-Length"], "1");
}

// What reaches game code when the request does not go well.
TEST_F(Http, FailuresGiveOneEventWithStatusMinusOne)
{
    Server server([](const Request& request) {
        if (request.target == "/empty") return Ok("");
        Response missing = Ok("gone");
        missing.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n";
        return missing;
    });
    // A port nothing listens on.
    const RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    const uint16_t closedPort = refusing.Port();
    const struct {
        std::string url;
        const char* status;
        const char* httpStatus;
        const char* result;
    } cases[] = {
        {server.Url("/empty"), "-1", "200", ""},
        {server.Url("/missing"), "0", "404", "gone"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "-1", "0", ""},
    };
    for (const auto& c : cases) {
        test_support::g_SeenEvents.clear();
        ASSERT_GE(Get(c.url), 0) << c.url;
        ASSERT_TRUE(FinalsReach(1)) << c.url;
        AsyncEvent_ProcessRequests();
        ASSERT_EQ(Finals().size(), 1u) << c.url;
        EXPECT_EQ(Finals()[0]["status"], c.status) << c.url;
        EXPECT_EQ(Finals()[0]["http_status"], c.httpStatus) << c.url;
        EXPECT_EQ(Finals()[0]["result"], c.result) << c.url;
    }
}

TEST_F(Http, OnlyHttpAndHttpsAddressesMakeRequests)
{
    for (const char* url : {"ftp://127.0.0.1/file", "HTTP://127.0.0.1/", "127.0.0.1/", ""}) {
        EXPECT_EQ(Get(url), -1) << url;
        EXPECT_EQ(Num("http_post_string", {qwl::Value(url), qwl::Value("a=1")}), -1) << url;
    }
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(m_log.Seen().empty());
}

TEST_F(Http, ABodyArrivingOverSeveralStepsRaisesProgressEventsFirst)
{
    const std::string body(100000, 'b');
    Server server([&](const Request&) {
        Response response = Ok(body);
        response.firstPart = 4000;
        response.pause = "rest";
        return response;
    });
    const double id = Get(server.Url("/big"));
    ASSERT_TRUE(StepUntil([&] { return !m_log.Seen().empty(); }));
    // Held at the first part for a few steps: each step raises one.
    for (int i = 0; i < 3; ++i) AsyncEvent_ProcessRequests();
    server.Release("rest");
    ASSERT_TRUE(FinalsReach(1));

    const std::vector<SeenEvent>& seen = m_log.Seen();
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i]["status"], "1");
        EXPECT_EQ(seen[i]["id"], std::to_string(static_cast<int>(id)));
        EXPECT_EQ(seen[i]["contentLength"], "100000");
        EXPECT_GE(std::stod(seen[i]["sizeDownloaded"]), 4000);
        if (i > 0) {
            EXPECT_GE(std::stod(seen[i]["sizeDownloaded"]), std::stod(seen[i - 1]["sizeDownloaded"]));
        }
    }
    EXPECT_EQ(seen.back()["status"], "0");
    EXPECT_EQ(seen.back()["result"].size(), body.size());
}

// Eight threads at most: the ninth and tenth requests wait, and a freed
// thread goes to the oldest of them.
TEST_F(Http, RequestsBeyondEightAreParkedAndStartOldestFirst)
{
    Server server([](const Request& request) {
        Response response = Ok(request.target);
        response.hold = request.target;
        return response;
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(static_cast<int32_t>(Get(server.Url("/r" + std::to_string(i)))));
    EXPECT_EQ(HTTP_RunningThreads(), 8);
    auto stateOf = [](int32_t id) {
        for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next)
            if (r->id == id) return r->state.load();
        return -1;
    };
    EXPECT_EQ(stateOf(ids[8]), ASYNC_STATE_PARKED_GET);
    EXPECT_EQ(stateOf(ids[9]), ASYNC_STATE_PARKED_GET);

    server.Release("/r3");
    ASSERT_TRUE(FinalsReach(1));
    EXPECT_EQ(Finals()[0]["result"], "/r3");
    EXPECT_NE(stateOf(ids[8]), ASYNC_STATE_PARKED_GET);
    EXPECT_EQ(stateOf(ids[9]), ASYNC_STATE_PARKED_GET);
    EXPECT_EQ(HTTP_RunningThreads(), 8);

    for (int i = 0; i < 10; ++i) server.Release("/r" + std::to_string(i));
    ASSERT_TRUE(FinalsReach(10));
    std::set<std::string> results;
    for (const SeenEvent& event : Finals()) results.insert(event["result"]);
    EXPECT_EQ(results.size(), 10u);
    EXPECT_EQ(HTTP_RunningThreads(), 0);
}

TEST_F(Http, TheRequestAsksForThePortPathAndQueryOfItsAddress)
{
    Server server([](const Request&) { return Ok("ok"); });
    Get("http://localhost:" + std::to_string(server.Port()) + "/p?q=1");
    ASSERT_TRUE(FinalsReach(1));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/p?q=1");
}

TEST_F(Http, CredentialsInTheAddressAreSent)
{
    Server server([](const Request&) { return Ok("ok"); });
    Get("http://me:secret@127.0.0.1:" + std::to_string(server.Port()) + "/auth");
    ASSERT_TRUE(FinalsReach(1));
    EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Basic bWU6c2VjcmV0");
}

// Cookies a server sets come back on later requests of the run, unless the
// request brings a Cookie header of its own.
TEST_F(Http, RunCookiesAreSharedUnlessARequestGivesItsOwn)
{
    Server server([](const Request& request) {
        if (request.target == "/login") return Ok("in", "Set-Cookie: session=s1; Path=/\r\n");
        return Ok("page");
    });
    Get(server.Url("/login"));
    ASSERT_TRUE(FinalsReach(1));
    Get(server.Url("/page"));
    ASSERT_TRUE(FinalsReach(2));
    const int32_t headers = DsMap_CreateFromPairs(1, "cookie", 0.0, "mine=1");
    Num("http_request",
        {qwl::Value(server.Url("/own").c_str()), qwl::Value("GET"), static_cast<double>(headers), qwl::Value("")});
    ASSERT_TRUE(FinalsReach(3));
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Header("Cookie"), "session=s1");
    EXPECT_EQ(requests[2].Header("cookie"), "mine=1");
    EXPECT_EQ(requests[2].Header("Cookie"), "");
}

TEST_F(Http, APostSendsItsTextAsFormData)
{
    Server server([](const Request& request) { return Ok("got " + request.body); });
    Num("http_post_string", {qwl::Value(server.Url("/post").c_str()), qwl::Value("name=a b&x=1")});
    ASSERT_TRUE(FinalsReach(1));
    const Request request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "name=a b&x=1");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Finals()[0]["result"], "got name=a b&x=1");
}

// http_request: its method and headers, a body cut by a Content-Length
// header, and an empty buffer that receives the response.
TEST_F(Http, ACustomRequestSendsItsMethodHeadersAndLimitedBody)
{
    Server server([](const Request& request) { return Ok("[" + request.body + "]"); });
    const int32_t headers = DsMap_CreateFromPairs(2, "Content-Length", 0.0, "4", "X-Token", 0.0, "t1");
    const double id = Num("http_request", {qwl::Value(server.Url("/put").c_str()), qwl::Value("PUT"),
                                           static_cast<double>(headers), qwl::Value("abcdefgh")});
    ASSERT_GE(id, 0);
    ASSERT_TRUE(FinalsReach(1));
    const Request request = server.Requests().at(0);
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.Header("X-Token"), "t1");
    EXPECT_EQ(request.body, "abcd");
    EXPECT_EQ(Finals()[0]["result"], "[abcd]");
}

TEST_F(Http, ABufferWithDataIsSentFromItsStart)
{
    Server server([](const Request& request) { return Ok(request.method + " " + request.body); });
    const int32_t buffer = Buffer_Create(16, 1, 1);
    Buffer_WriteBytesAt(buffer, reinterpret_cast<const uint8_t*>("payload"), 7);
    Buffer_Get(buffer)->Seek(0, 3);  // the position does not matter
    const int32_t headers = DsMap_CreateFromPairs(0);
    Num("http_request", {qwl::Value(server.Url("/up").c_str()), qwl::Value("POST"), static_cast<double>(headers),
                         static_cast<double>(buffer)});
    ASSERT_TRUE(FinalsReach(1));
    EXPECT_EQ(Finals()[0]["result"], "POST payload");
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 0);
}

TEST_F(Http, AnEmptyBufferAsBodyReceivesTheResponseAtItsPosition)
{
    Server server([](const Request& request) { return Ok(request.method == "GET" ? "0123456789" : "?"); });
    const int32_t buffer = Buffer_Create(4, 1, 1);  // a growing buffer
    Buffer_Get(buffer)->Seek(0, 2);
    const int32_t headers = DsMap_CreateFromPairs(0);
    Num("http_request", {qwl::Value(server.Url("/data").c_str()), qwl::Value("GET"), static_cast<double>(headers),
                         static_cast<double>(buffer)});
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 1);
    ASSERT_TRUE(FinalsReach(1));
    const SeenEvent event = Finals()[0];
    EXPECT_EQ(event["status"], "0");
    EXPECT_EQ(event["result"], "12");
    EXPECT_EQ(event["sizeDownloaded"], "10");
    IBuffer* target = Buffer_Get(buffer);
    EXPECT_EQ(target->asyncUsers, 0);
    EXPECT_EQ(target->Position(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target->Data()) + 2, 10), "0123456789");
}

TEST_F(Http, AFileDownloadMakesItsFoldersAtOnceAndWritesOnlyWhatArrived)
{
    Server server([](const Request&) { return Ok("file body"); });
    const double id = Num("http_get_file", {qwl::Value(server.Url("/f").c_str()), qwl::Value("down/sub/f.txt")});
    ASSERT_GE(id, 0);
    ASSERT_TRUE(FinalsReach(1));
    const std::string path = Finals()[0]["result"];
    EXPECT_EQ(Finals()[0]["status"], "0");
    EXPECT_TRUE(path.ends_with("down/sub/f.txt")) << path;
    std::ifstream written(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "file body");

    // No server: the file already there stays whole, and the event says so.
    const RefusingPort refusing;
    const uint16_t closedPort = refusing.Port();
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort) + "/f";
    Num("http_get_file", {qwl::Value(url.c_str()), qwl::Value("down/sub/f.txt")});
    ASSERT_TRUE(FinalsReach(2));
    EXPECT_EQ(Finals()[1]["status"], "-1");
    EXPECT_EQ(Finals()[1]["http_status"], "0");
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "file body");

    // Folders come with the request, before any answer.
    Server silent([](const Request&) {
        Response response = Ok("late");
        response.hold = "never";
        return response;
    });
    Num("http_get_file", {qwl::Value(silent.Url("/f").c_str()), qwl::Value("early/f.txt")});
    EXPECT_TRUE(
        std::filesystem::is_directory(std::filesystem::path(path).parent_path().parent_path().parent_path() / "early"));
}

// The test's server named as an IPv4 address mapped into IPv6: this machine,
// in a form no rule about loopback names would take for it.
TEST_F(Http, AHeadlessRunReachesTheHostsAWindowedRunReaches)
{
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0) GTEST_SKIP() << "no IPv6 sockets here";
    close(probe);
    Server server([](const Request&) { return Ok("near"); });
    const std::string url = "http://[::ffff:127.0.0.1]:" + std::to_string(server.Port()) + "/";
    for (const bool headless : {false, true}) {
        g_RunnerOptions.headless = headless;
        const size_t before = Finals().size();
        ASSERT_GE(Get(url), 0);
        ASSERT_TRUE(FinalsReach(before + 1)) << "headless " << headless;
        EXPECT_EQ(Finals()[before]["status"], "0") << "headless " << headless;
        EXPECT_EQ(Finals()[before]["result"], "near") << "headless " << headless;
    }
}

TEST_F(Http, HeaderLinesComeFromTheMapWithTheBodyLimitApplied)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> pairs;
        int32_t bodyLength;
        const char* lines;
        int32_t limited;
        bool noCookies;
    } cases[] = {
        {{{"X-A", "1"}}, 10, "X-A: 1\r\n", 10, false},
        // The exact spelling is written with the length the body is cut to.
        {{{"Content-Length", "4"}}, 10, "Content-Length: 4\r\n", 4, false},
        {{{"Content-Length", "99999"}}, 7, "Content-Length: 7\r\n", 7, false},
        {{{"Content-Length", "5"}}, -1, "Content-Length: 5\r\n", 5, false},
        // Another spelling limits the body but keeps its own text.
        {{{"content-length", "3"}}, 10, "content-length: 3\r\n", 3, false},
        {{{"cookie", "a=b"}}, -1, "cookie: a=b\r\n", -1, true},
    };
    for (const auto& c : cases) {
        const int32_t map = DsMap_CreateFromPairs(0);
        for (const auto& [key, value] : c.pairs) DsMap_AddString(map, key, value);
        int32_t length = c.bodyLength;
        bool noCookies = false;
        EXPECT_EQ(HTTP_BuildHeaderString(map, &length, &noCookies), c.lines) << c.lines;
        EXPECT_EQ(length, c.limited) << c.lines;
        EXPECT_EQ(noCookies, c.noCookies) << c.lines;
        DsMap_DestroyIndex(map);
    }
    EXPECT_EQ(HTTP_BuildHeaderString(12345, nullptr, nullptr), "");
}

}  // namespace http_test
