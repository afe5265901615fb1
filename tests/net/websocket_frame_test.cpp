// WebSocket addresses, the accept value and the frame reader, without sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/net/ov_socket.h"
#include "runner/net/websocket_frame.h"
#include "runner/net/websocket_url.h"
#include "tests/support/capturing_console.h"

namespace websocket_frame_test {

TEST(WebSocketUrl, ParsesAddressesAndRefusesMalformedOnes)
{
    // Rows that must fail stop after ok. The other fields are then zero or null, and the loop
    // moves on before it would read them.
    struct Case {
        const char* text;
        bool defaultSecure;
        bool ok;
        uint32_t secure;
        const char* host;
        uint32_t port;
        const char* path;
    };
    // A slash ends the host but a question mark does not, so "host?x" is a host with path "/".
    // Extra slashes after the scheme are skipped. A port must be digits up to the slash or the
    // end, and 65536 is one past the largest.
    const Case cases[] = {
        {"ws://example.com:8080/chat?room=1", false, true, 0, "example.com", 8080, "/chat?room=1"},
        {"wss://example.com", false, true, 1, "example.com", 443, "/"},
        {"ws://example.com", true, true, 0, "example.com", 80, "/"},
        {"game.example:9000", true, true, 1, "game.example", 9000, "/"},  // a kind 7 socket's bare host
        {"game.example/path", false, true, 0, "game.example", 80, "/path"},
        {"ws:///host:1/", false, true, 0, "host", 1, "/"},
        {"ws://host:80a/", false, false},
        {"ws://host:abc", false, false},
        {"ws://host:/", false, false},
        {"ws://host:65536", false, false},
        {"ws://host?x", false, true, 0, "host?x", 80, "/"},
        {"ws://host:80x", false, false},
        {"http://host", false, false},
        {"ws://", false, false},
        {":80", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WebSocketUrl url;
        std::string error;
        // ASSERT_EQ leaves the test on a mismatch, so url is not compared after a parse that
        // failed against expectation.
        ASSERT_EQ(WebSocketUrl_Parse(c.text, c.defaultSecure, &url, &error), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error, std::string("Invalid WebSocket URL '") + c.text + "'");
            continue;
        }
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

// A port argument of 0 means the address decides. The upgrade then turns the plain default 80 into
// 443, while a port written in the address (8080) or passed in (7000) stays as it is.
TEST(WebSocketUrl, ASecureSocketUpgradesAnInsecureAddress)
{
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    struct Case {
        const char* text;
        uint32_t port;
        uint32_t expectedPort;
    };
    for (const Case& c : {Case{"ws://example.com/x", 0, 443}, Case{"ws://example.com:8080/x", 0, 8080},
                          Case{"ws://example.com/x", 7000, 7000}}) {
        ovSocket socket(SOCKET_KIND_WSS);
        // The message is compared whole below, so text from the previous case must go first.
        console.text.clear();
        ASSERT_TRUE(socket.TakeWebSocketUrl(c.text, c.port));
        EXPECT_EQ(socket.m_url.secure, 1u);
        EXPECT_EQ(socket.m_url.port, c.expectedPort);
        EXPECT_EQ(console.text, std::string("Socket type is eSocketType_wss, but URL (") + c.text +
                                    ") is insecure - upgrading to wss://\n");
    }
    // The port holds the letter o, so the parse fails and the message quotes the address as it was
    // given.
    ovSocket plain(SOCKET_KIND_WS);
    EXPECT_FALSE(plain.TakeWebSocketUrl("ws://host:8o/", 0));
    EXPECT_NE(console.text.find("Unable to parse WebSocket URL 'ws://host:8o/'"), std::string::npos);
    g_DebugConsole = saved;
}

// The pair is the worked example of RFC 6455: SHA-1 over the key and the protocol's fixed GUID,
// written in base64.
TEST(WebSocketAccept, TheSampleKeyGivesTheSampleAcceptValue)
{
    EXPECT_EQ(WebSocket_AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// Frames as a client sends them (masked) or a server does (not).
std::vector<uint8_t> Frame(uint8_t opcode, const std::string& payload, bool fin, bool masked)
{
    std::vector<uint8_t> bytes;
    // The key travels inside the frame, so a fixed one works and keeps the bytes the same on each
    // run.
    static const uint8_t kMask[4] = {0x11, 0x22, 0x33, 0x44};
    WebSocket_AppendFrame(&bytes, opcode, reinterpret_cast<const uint8_t*>(payload.data()),
                          static_cast<int64_t>(payload.size()), masked ? kMask : nullptr);
    // The top bit of the first byte marks the last frame of a message. Clearing it turns a text
    // frame's 0x81 into 0x01.
    if (!fin) bytes[0] &= 0x7f;
    return bytes;
}

// Copies what the reader hands over, so a test can look at it after the feed. Entries at the same
// index in messages and texts belong together.
class Recorder final : public WebSocketMessageHandler {
public:
    bool Message(const uint8_t* data, int64_t size, bool text) override
    {
        messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        texts.push_back(text);
        return true;
    }
    void Ping(const uint8_t* data, int64_t size) override
    {
        pings.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    }
    void Close(int32_t code) override { closes.push_back(code); }
    std::vector<std::string> messages;
    std::vector<bool> texts;
    std::vector<std::string> pings;
    std::vector<int32_t> closes;
};

// GoogleTest builds a new fixture for each test, so the reader starts without a half-read frame
// from another one.
class FrameReader : public testing::Test {
protected:
    FrameReader()
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &console;
    }
    // The body runs before the members are destroyed, so the global lets go of console while it
    // still exists.
    ~FrameReader() override { g_DebugConsole = m_saved; }
    // Feeds the bytes in pieces of `piece` bytes; the last result.
    WebSocketReadResult FeedInPieces(std::vector<uint8_t> bytes, size_t piece)
    {
        // Ten bytes in pieces of 3 are fed as 3, 3, 3 and 1. With no bytes nothing is fed and this
        // value is returned. The 3 passed to Feed is the socket number for console messages.
        WebSocketReadResult result = WS_READ_MORE;
        for (size_t at = 0; at < bytes.size(); at += piece)
            result = reader.Feed(3, bytes.data() + at, static_cast<int64_t>(std::min(piece, bytes.size() - at)),
                                 recorder);
        return result;
    }
    test_support::CapturingConsole console;
    WebSocketReader reader;
    Recorder recorder;
    tagIConsole* m_saved;
};

TEST_F(FrameReader, AMessageInThreeFramesArrivesOnceWholeWithAPingBetween)
{
    // Every split of the bytes gives the same: frames complete across feeds.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
        SCOPED_TRACE(piece);
        // The recorder starts anew but the reader is kept, so a split that left bytes behind would
        // spoil the next round.
        recorder = Recorder();
        // Continuation frames carry no type of their own: the message is text because its first
        // frame is. The closing binary frame is unmasked, and the same reader takes both forms.
        std::vector<uint8_t> bytes = Frame(WS_OPCODE_TEXT, "one ", false, true);
        for (const auto& more : {Frame(WS_OPCODE_CONTINUATION, "two ", false, true), Frame(WS_OPCODE_PING, "are you", true, true),
                                 Frame(WS_OPCODE_CONTINUATION, "three", true, true), Frame(WS_OPCODE_BINARY, "next", true, false)})
            bytes.insert(bytes.end(), more.begin(), more.end());
        EXPECT_EQ(FeedInPieces(bytes, piece), WS_READ_MORE);
        EXPECT_EQ(recorder.messages, (std::vector<std::string>{"one two three", "next"}));
        EXPECT_EQ(recorder.texts, (std::vector<bool>{true, false}));
        EXPECT_EQ(recorder.pings, (std::vector<std::string>{"are you"}));
    }
}

TEST_F(FrameReader, LongLengthsCloseFramesAndUnknownOpcodes)
{
    // 16-bit length.
    const std::string medium(300, 'm');
    // A length of 300 does not fit the 7-bit field. The masked header is 2 + 2 + 4 = 8 bytes, so
    // the first piece of 7 ends inside it.
    EXPECT_EQ(FeedInPieces(Frame(WS_OPCODE_BINARY, medium, true, true), 7), WS_READ_MORE);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], medium);

    // A 64-bit length beyond the limit is refused before anything is collected.
    std::vector<uint8_t> huge = {0x82, 127, 0, 0, 0, 1, 0, 0, 0, 0};
    // 127 announces eight length bytes, highest first, which here make 2^32. The ten header bytes
    // are enough for the refusal.
    EXPECT_EQ(reader.Feed(3, huge.data(), static_cast<int64_t>(huge.size()), recorder), WS_READ_TOO_BIG);
    EXPECT_NE(console.text.find("is more than it can take"), std::string::npos);

    WebSocketReader other;
    std::vector<uint8_t> unknown = {0x83, 0x01, 'x', 0x82, 0x01, 'y'};
    // 0x83 is a final frame with opcode 3. The 6 in the message counts the bytes at hand, not the
    // payload of 1, and the result still asks for more.
    EXPECT_EQ(other.Feed(4, unknown.data(), 6, recorder), WS_READ_MORE);
    EXPECT_NE(console.text.find("Socket(4): Unknown WebSocket opcode 3 (header is 0x83, length is 6)"),
              std::string::npos);
    EXPECT_EQ(recorder.messages.size(), 1u) << "the rest after an unknown opcode is dropped";

    struct Case {
        std::string payload;
        const char* message;
        int32_t code;
    };
    // The code is two bytes, high one first: 0x03e9 is 3 * 256 + 233 = 1001. An empty payload
    // reports -1.
    for (const Case& c : {Case{"", "Socket(5): Connection closed, no error.\n", -1},
                          Case{std::string("\x03\xe9", 2), "Socket(5): Connection closed, error code 1001.\n", 1001}}) {
        WebSocketReader closing;
        std::vector<uint8_t> bytes = Frame(WS_OPCODE_CLOSE, c.payload, true, true);
        // This frame arrives in the same feed as the close and must not be delivered.
        const auto after = Frame(WS_OPCODE_TEXT, "late", true, true);
        bytes.insert(bytes.end(), after.begin(), after.end());
        console.text.clear();
        recorder.closes.clear();
        EXPECT_EQ(closing.Feed(5, bytes.data(), static_cast<int64_t>(bytes.size()), recorder), WS_READ_CLOSED);
        EXPECT_EQ(console.text, c.message);
        EXPECT_EQ(recorder.closes, std::vector<int32_t>{c.code});
    }
    // Still just the 300-byte message: "x", "y" and "late" were not passed on.
    EXPECT_EQ(recorder.messages.size(), 1u);
}

}  // namespace websocket_frame_test
