// Live-wallpaper mode against a fake companion on 127.0.0.1: the connect
// retries, the ping, messages split and joined across reads, malformed
// messages, and the configuration built from a definition, updated and reset.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <json-c/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/events/event_types.h"
#include "runner/json/json_convert.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace wallpaper_test {

uint64_t s_now = 0;
uint64_t FakeNow() { return s_now; }

std::vector<int32_t> s_events;
void RecordEvent(int32_t type, int32_t subtype)
{
    EXPECT_EQ(type, EVENT_OTHER);
    s_events.push_back(subtype);
}

class WallpaperTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        saved = g_DebugConsole;
        g_DebugConsole = &console;
        g_RunnerOptions.wallpaper = true;
        g_VariableNamesFromInstanceTable = true;  // members go by their names, as in a loaded game
        s_now = 0;
        s_events.clear();
        g_WallpaperPerformEvent = RecordEvent;
        link = NetworkManager::Create();
        link->now = FakeNow;
    }
    void TearDown() override
    {
        if (peer >= 0) close(peer);
        if (listener >= 0) close(listener);
        Wallpaper_Reset();
        g_RunnerOptions.wallpaper = false;
        g_VariableNamesFromInstanceTable = false;
        g_DebugConsole = saved;
    }

    // A companion listening on a free loopback port.
    void Listen()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        link->port = ntohs(address.sin_port);
        link->host = "127.0.0.1";
    }

    // Steps to the next ping time; the companion takes the connection.
    void Ping()
    {
        s_now += 10000000;
        link->Process();
        if (peer < 0 && link->Connected()) {
            peer = accept(listener, nullptr, nullptr);
            const timeval limit{2, 0};  // a missing packet fails the test instead of hanging it
            setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            const int on = 1;  // each message leaves at once
            setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
    }

    // The companion's next packet.
    std::string Receive()
    {
        uint8_t size[4];
        if (recv(peer, size, 4, MSG_WAITALL) != 4) return "<none>";
        const uint32_t length = size[0] | size[1] << 8 | size[2] << 16 | static_cast<uint32_t>(size[3]) << 24;
        std::string text(length, '\0');
        if (recv(peer, text.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) return "<short>";
        return text;
    }

    static std::string Packet(const std::string& text)
    {
        const auto length = static_cast<uint32_t>(text.size());
        std::string packet(4, '\0');
        for (int i = 0; i < 4; ++i) packet[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
        return packet + text;
    }

    void SendRaw(const std::string& bytes) { ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    // The step after the companion wrote: its bytes are in before Process reads.
    void Step()
    {
        usleep(20000);
        link->Process();
    }

    // A step as the running game takes it: the message of the error it threw, "" for none.
    std::string StepError()
    {
        std::string error;
        g_ErrorsThrow = true;
        try {
            Step();
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return error;
    }

    // A value made from JSON text (arrays and structs as game code has them).
    static RValue Json(const char* text)
    {
        RValue value;
        json_object* tree = JSON_ParseText(text);
        JSON_ToRValue(&value, nullptr, tree);
        json_object_put(tree);
        return value;
    }

    // The thrown error's message, "" when none was raised.
    static std::string SetConfig(const char* definition)
    {
        RValue argument = Json(definition);
        RValue result;
        RValue_InitUndefined(&result);
        std::string error;
        g_ErrorsThrow = true;
        try {
            F_WallpaperSetConfig(result, nullptr, nullptr, 1, &argument);
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        RValue_Release(&argument);
        return error;
    }

    static std::string SetSubscriptions(const char* names)
    {
        RValue argument = Json(names);
        RValue result;
        RValue_InitUndefined(&result);
        std::string error;
        g_ErrorsThrow = true;
        try {
            F_WallpaperSetSubscriptions(result, nullptr, nullptr, 1, &argument);
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        RValue_Release(&argument);
        return error;
    }

    // A member of wallpaper_config (row 0) or wallpaper_subscription_data
    // (row 1) by a path of names, as text.
    static std::string Config(std::vector<const char*> path, size_t row = 0)
    {
        RValue config;
        RValue_InitUndefined(&config);
        if (!Wallpaper_VariableRows()[row].getter(nullptr, 0, &config)) return "<nothing set>";
        const RValue* at = &config;
        for (const char* name : path) {
            at = RValue_Kind(at) == VALUE_OBJECT ? OVObjectBase_FindMember(at->obj, name) : nullptr;
            if (at == nullptr) break;
        }
        std::string text = "<missing>";
        if (at != nullptr && RValue_Kind(at) == VALUE_STRING) text = RValue_GetStringOrEmpty(at);
        if (at != nullptr && RValue_Kind(at) == VALUE_REAL) text = std::to_string(static_cast<int>(at->real));
        RValue_Release(&config);
        return text;
    }

    test_support::CapturingConsole console;
    tagIConsole* saved = nullptr;
    NetworkManager* link = nullptr;
    int listener = -1;
    int peer = -1;
};

constexpr const char* kDefinition =
    R"([{"name": "speed", "value": 2, "label": "Speed"},
        {"type": "section", "name": "sky", "children": [{"name": "colour", "value": "blue"},
                                                         {"name": "stars", "value": true}]}])";

TEST_F(WallpaperTest, WithoutACompanionTheConnectErrorRepeatsEveryTenSeconds)
{
    Listen();
    close(listener);  // nothing listens on the port now
    listener = -1;
    const std::string error = "Error connecting socket to 127.0.0.1:" + std::to_string(link->port) +
                              ". Error code: -1, errno: 111!\n";
    const std::string connecting = "Connecting to 127.0.0.1:" + std::to_string(link->port) + "...\n";
    Ping();
    EXPECT_EQ(console.text, connecting + error);
    s_now += 5000000;
    link->Process();
    EXPECT_EQ(console.text, connecting + error) << "nothing before the next ping time";
    Ping();
    EXPECT_EQ(console.text, connecting + error + connecting + error);
    EXPECT_FALSE(link->Connected());
}

TEST_F(WallpaperTest, MessagesAreHandledInOrderAcrossReadsAndBadOnesRaiseErrors)
{
    Listen();
    Ping();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(Receive(), "{\"type\": \"ping\"}");
    EXPECT_EQ(SetConfig(kDefinition), "");
    EXPECT_NE(Receive().find("\"type\":\"config_definition\""), std::string::npos);
    const std::string config = Receive();
    EXPECT_NE(config.find("\"type\":\"config\""), std::string::npos);
    EXPECT_NE(config.find("\"speed\":2"), std::string::npos) << config;

    // Two messages in one read, the second completing the first's work; a
    // type that is no string is passed over. Text that is no JSON, JSON that
    // is no object and an update that is no object raise the game's runtime
    // errors; the messages after each are handled at the next step.
    SendRaw(Packet(R"({"type": 5, "value": {"speed": 9}})") + Packet("{not json") + Packet("[1, 2]") +
            Packet(R"({"type": "config_update", "value": {"speed": 3}})") +
            Packet(R"({"type": "config_update", "value": {"speed": 4, "sky": {"colour": "red"}}})") +
            Packet(R"({"type": "config_update", "value": 7})"));
    EXPECT_EQ(StepError(), "JSON parse error of packet.");
    EXPECT_EQ(StepError(), "Unsupported structure of packet.");
    EXPECT_EQ(StepError(), "Error in LiveWallpaper config update. Expected object as argument.");
    EXPECT_EQ(StepError(), "");
    EXPECT_EQ(Config({"speed"}), "4");
    EXPECT_EQ(Config({"sky", "colour"}), "red");
    EXPECT_EQ(s_events, (std::vector<int32_t>{79, 79, 79})) << "wallpaper_set_config, then the two updates";

    // A message split across two steps is kept and completed.
    const std::string split = Packet(R"({"type": "config_update", "value": {"speed": 5}})");
    SendRaw(split.substr(0, 7));
    Step();
    EXPECT_EQ(Config({"speed"}), "4");
    SendRaw(split.substr(7));
    Step();
    EXPECT_EQ(Config({"speed"}), "5");

    // A reset puts the defined values back and sends them.
    SendRaw(Packet(R"({"type": "config_reset"})"));
    Step();
    EXPECT_EQ(Config({"speed"}), "2");
    EXPECT_EQ(Config({"sky", "colour"}), "blue");
    const std::string sent = Receive();
    EXPECT_NE(sent.find("\"speed\":2"), std::string::npos) << sent;
    EXPECT_TRUE(link->Connected());

    // Subscription data replaces wallpaper_subscription_data and runs 81.
    EXPECT_EQ(SetSubscriptions(R"(["desktop_mouse", "media"])"), "");
    const std::string subscriptions = Receive();
    EXPECT_NE(subscriptions.find(R"("subscriber":"win_runner","subscriptions":["desktop_mouse","media"])"),
              std::string::npos)
        << subscriptions;
    s_events.clear();
    SendRaw(Packet(R"({"type": "subscription_data", "value": {"media": "song"}})"));
    Step();
    EXPECT_EQ(Config({"media"}, 1), "song");
    EXPECT_EQ(s_events, std::vector<int32_t>{81});

    // "connected" sends the definition, the configuration and the subscriptions again.
    SendRaw(Packet(R"({"type": "connected"})"));
    Step();
    EXPECT_NE(Receive().find("config_definition"), std::string::npos);
    EXPECT_NE(Receive().find("\"type\":\"config\""), std::string::npos);
    EXPECT_NE(Receive().find("win_runner"), std::string::npos);
}

TEST_F(WallpaperTest, DefinitionErrorsKeepTheEarlierConfiguration)
{
    EXPECT_EQ(Config({"speed"}), "<nothing set>");
    EXPECT_EQ(Config({"media"}, 1), "<nothing set>");
    EXPECT_EQ(SetSubscriptions(R"(["media", 3])"),
              "Error in LiveWallpaper subscriptions definition. Array members should be strings.");
    EXPECT_EQ(Config({"media"}, 1), "<nothing set>");
    EXPECT_EQ(SetConfig(kDefinition), "");
    EXPECT_EQ(Config({"speed"}), "2");
    EXPECT_EQ(Config({"sky", "stars"}), "1");
    struct Case {
        const char* definition;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"type": "section", "name": "s", "children": 4}])",
         "Error in LiveWallpaper config definition. Expected array in children property in section."},
        {R"([{"name": "list", "value": [1, 2]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'list' of kind '2'."},
        {R"([{"name": "none", "value": null}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'none' of kind '5'."},
        {R"([3])", "Error in LiveWallpaper config definition. Array members should be objects."},
        {R"({"name": "speed"})", "Error in LiveWallpaper config definition. Expected array."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetConfig(c.definition), c.error) << c.definition;
        EXPECT_EQ(Config({"speed"}), "2") << c.definition;
    }
}

}  // namespace wallpaper_test
