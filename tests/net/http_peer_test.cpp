// HTTP requests against an independent server (Python's http.server,
// tests/net/peers/http_peer.py), made through the built-ins as game code
// makes them: plain, missing, redirected, chunked and compressed bodies, and
// transfers the server cuts short, which end as failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "runner/bindings/builtin_registry.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/events/async_events.h"
#include "runner/net/http.h"
#include "runner/script/builtin_table.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/async_event_log.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/peer_process.h"

namespace http_peer_test {

using peer_process::PeerProcess;

// The peers' scripts lie in the source tree.
std::string PeerScript(const char* name) { return std::string(CORVELLAN_NET_PEERS) + name; }
using test_support::SeenEvent;

class HttpPeers : public test_support::StorageTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        static const std::string python = peer_process::PythonWith("http.server, gzip");
        if (python.empty()) GTEST_SKIP() << "no python3 to serve HTTP: the HTTP interop tests are skipped";
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_peer = std::make_unique<PeerProcess>(std::vector<std::string>{python, PeerScript("http_peer.py")});
        std::string line;
        ASSERT_TRUE(m_peer->WaitFor("port ", &line, 10)) << m_peer->Log();
        m_port = std::atoi(line.c_str() + 5);
    }
    void TearDown() override
    {
        HTTP_StopAll();
        m_peer.reset();
        Builtin_FreeTable();
        StorageTest::TearDown();
    }

    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // The request's final event (status other than 1), stepping until it comes.
    SeenEvent Final(double id)
    {
        const std::string wanted = std::to_string(static_cast<int>(id));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            AsyncEvent_ProcessRequests();
            for (const SeenEvent& event : m_log.Seen())
                if (event["id"] == wanted && event["status"] != "1") return event;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "no final event for request " << wanted;
        return {};
    }

    std::unique_ptr<PeerProcess> m_peer;
    int m_port = 0;
    test_support::AsyncEventLog m_log;
};

TEST_F(HttpPeers, GetsEndWithTheBodyTheServerMeantOrAsFailed)
{
    const std::string chunked = "first chunk, second chunk, third chunk";
    const struct {
        const char* path;
        const char* status;
        const char* httpStatus;
        std::string result;
    } cases[] = {
        {"/hello", "0", "200", "hello from the peer"},
        {"/missing", "0", "404", "no such page"},
        {"/redirect", "0", "200", "hello from the peer"},
        {"/chunked", "0", "200", chunked},
        // Cut short: a failure, with what did arrive still in "result".
        {"/cut", "-1", "200", std::string(1000, 'x')},
        {"/cut-chunked", "-1", "200", std::string(1000, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SeenEvent event = Final(Num("http_get", {qwl::Value(Url(c.path).c_str())}));
        EXPECT_EQ(event["status"], c.status);
        EXPECT_EQ(event["http_status"], c.httpStatus);
        EXPECT_EQ(event["result"], c.result);
    }
}

TEST_F(HttpPeers, ABodyCompressedAtTheGamesAskIsDecoded)
{
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "line " + std::to_string(i) + " of a body worth compressing\n";
    const int32_t headers = DsMap_CreateFromPairs(1, "Accept-Encoding", 0.0, "gzip");
    const SeenEvent event = Final(Num("http_request", {qwl::Value(Url("/gzip").c_str()), qwl::Value("GET"),
                                                       static_cast<double>(headers), qwl::Value("")}));
    EXPECT_EQ(event["status"], "0");
    EXPECT_TRUE(event["result"] == expected)
        << event["result"].size() << " bytes, beginning " << event["result"].substr(0, 16);
    // Not asked for: the server sends it plain.
    const SeenEvent plain = Final(Num("http_get", {qwl::Value(Url("/gzip").c_str())}));
    EXPECT_EQ(plain["result"], "gzip was not asked for");
    DsMap_DestroyIndex(headers);
}

TEST_F(HttpPeers, ACutDownloadLeavesTheFileAsItWas)
{
    const std::string name = "downloads/page.txt";
    const SeenEvent whole = Final(Num("http_get_file", {qwl::Value(Url("/hello").c_str()), qwl::Value(name.c_str())}));
    ASSERT_EQ(whole["status"], "0");
    const std::string path = whole["result"];
    const SeenEvent cut = Final(Num("http_get_file", {qwl::Value(Url("/cut").c_str()), qwl::Value(name.c_str())}));
    EXPECT_EQ(cut["status"], "-1");
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "hello from the peer");
}

}  // namespace http_peer_test
