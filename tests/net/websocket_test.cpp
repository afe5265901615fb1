// WebSocket servers seen by a plain peer that speaks the protocol by hand,
// and the runner's own client talking to its own server on 127.0.0.1.
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "runner/net/websocket_client.h"
#include "runner/net/websocket_frame.h"
#include "tests/net/socket_test_support.h"

namespace socket_test {

namespace websocket_test {

// The example key of RFC 6455. Its accept value is known, so a test can write the expected
// response out in full.
const std::string kSampleKey = "dGhlIHNhbXBsZSBub25jZQ==";

// Each header passed in brings its own line end. The last one added here makes the empty line that
// ends the request.
std::string Request(const std::string& headers)
{
    return "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// Connection is a list here, so the server has to find Upgrade among its entries and not compare
// the whole value.
const std::string kGoodHeaders = "Upgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Key: " +
                                 kSampleKey + "\r\nSec-WebSocket-Version: 13\r\n";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A frame as a client sends it: masked.
std::vector<uint8_t> ClientFrame(uint8_t opcode, const std::vector<uint8_t>& payload, bool fin = true)
{
    static const uint8_t kMask[4] = {0xa1, 0xb2, 0xc3, 0xd4};
    std::vector<uint8_t> bytes;
    WebSocket_AppendFrame(&bytes, opcode, payload.data(), static_cast<int64_t>(payload.size()), kMask);
    // Clears the final-frame bit, so the reader waits for a continuation.
    if (!fin) bytes[0] &= 0x7f;
    return bytes;
}

// Unmasked, as a server sends it, and a string so it compares directly with what a peer received.
// The header takes 2 bytes for payloads up to 125 and 10 for those above 65535, which the byte
// counts in the tests rely on.
std::string ServerFrame(uint8_t opcode, const std::string& payload)
{
    std::vector<uint8_t> bytes;
    WebSocket_AppendFrame(&bytes, opcode, reinterpret_cast<const uint8_t*>(payload.data()),
                          static_cast<int64_t>(payload.size()), nullptr);
    return {bytes.begin(), bytes.end()};
}

// Answers one connection's request with a fixed response, on a thread of
// its own; gives up after a few seconds.
class FixedHttpServer {
public:
    // Binds to port 0, so the system picks a free one, and getsockname reads it back. The socket
    // already listens when the constructor returns, so a client can connect before the thread gets
    // to accept.
    explicit FixedHttpServer(std::string response) : m_response(std::move(response))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 1);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, because Serve reads m_listen and m_response.
        m_thread = std::thread([this] { Serve(); });
    }
    // Joins before closing, since the thread may still be polling the handle. Destroying a thread
    // that is still joinable would end the program.
    ~FixedHttpServer()
    {
        if (m_thread.joinable()) m_thread.join();
        close(m_listen);
    }
    // The request it answered, once it has answered.
    const std::string& Request()
    {
        // After the join the thread no longer writes m_request, so it can be read without a lock.
        // A second call finds nothing to join and returns the same text.
        if (m_thread.joinable()) m_thread.join();
        return m_request;
    }
    uint16_t port = 0;

private:
    void Serve()
    {
        pollfd entry{m_listen, POLLIN, 0};
        // Without a client the thread ends after 5 seconds and m_request stays empty, so a join
        // does not wait forever for a connection.
        if (poll(&entry, 1, 5000) <= 0) return;
        Peer peer(accept(m_listen, nullptr, nullptr));
        // Reads byte by byte and stops right at the empty line that ends the headers. If the peer
        // yields nothing more, no response is sent.
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const std::string more = peer.Receive(1);
            if (more.empty()) return;
            m_request += more;
        }
        peer.Send(Bytes(m_response));
    }
    std::string m_response;
    std::string m_request;
    int m_listen = -1;
    std::thread m_thread;
};

}  // namespace websocket_test

using namespace websocket_test;

class WebSocketServer : public SocketTest {
protected:
    // Asks for kind 6 on port 0 with room for 10 clients; ServerPort finds the port the system
    // chose. A raw server skips the engine's greeting, so its connect event follows the upgrade
    // directly.
    int32_t WsServer(bool raw = false)
    {
        return static_cast<int32_t>(Num(raw ? "network_create_server_raw" : "network_create_server", Args(6, 0, 10)));
    }
    // A plain peer joined to the server, its upgrade request not yet sent.
    Peer Join(int32_t server)
    {
        // The count is taken before connecting, so the wait below sees this peer arrive even when
        // others are already joined. The steps are what make the server accept it.
        const int32_t before = Socket_Slot(server)->server->m_clientCount;
        Peer peer = Peer::ConnectTo(ServerPort(server));
        EXPECT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == before + 1; }));
        return peer;
    }
    // Searches the text gathered so far, so a message from an earlier part of the test also
    // matches.
    bool ConsoleHas(const std::string& text) const { return m_console.text.find(text) != std::string::npos; }
};

// Follows one connection through its whole life: upgrade, greeting, answer and confirmation, then
// packets both ways and the disconnect. The connect event comes after the engine's handshake, not
// after the upgrade.
TEST_F(WebSocketServer, UpgradesThenUnframesMessagesAndAnswersPings)
{
    const int32_t server = WsServer();
    Peer peer = Join(server);
    // The request in two pieces: the first waits for the rest.
    const std::string request = Request(kGoodHeaders);
    ASSERT_TRUE(peer.Send(Bytes(request.substr(0, 20))));
    // With 20 bytes of the request at hand the server must keep them and neither answer nor
    // refuse.
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_TRUE(peer.Send(Bytes(request.substr(20))));
    ASSERT_TRUE(StepUntil([&] { return ConsoleHas("WebSocket handshake completed, switching to WS protocol.\n"); }));
    const std::string expected = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // Reads exactly the response, so the greeting frame behind it is left for the next read.
    EXPECT_EQ(peer.Receive(expected.size()), expected);
    // The greeting comes as one binary frame; the answer goes back as one.
    EXPECT_EQ(peer.Receive(20), ServerFrame(WS_OPCODE_BINARY, std::string("QW:Tessel-Connect\0", 18)));
    ASSERT_TRUE(peer.Send(ClientFrame(WS_OPCODE_BINARY, Answer())));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    // Three words of 4 bytes make 12, and the 2-byte frame header brings the read to 14.
    const std::vector<uint8_t> confirmation = Words({kHandshakeConfirmWord1, kHandshakeConfirmWord2, 12});
    EXPECT_EQ(peer.Receive(14), ServerFrame(WS_OPCODE_BINARY, std::string(confirmation.begin(), confirmation.end())));
    // The server's socket number for this peer: data events carry it as their id, and sends to the
    // peer use it.
    const std::string row = EventsOfType(1)[0]["socket"];

    // An engine packet in three frames, a ping between the second and third.
    const std::vector<uint8_t> packet = Packet("split message");
    // The packet is the 13 bytes of text and 12 the engine adds, 25 in all, so the three frames
    // carry 5, 11 and 9 bytes.
    std::vector<uint8_t> bytes = ClientFrame(WS_OPCODE_TEXT, {packet.begin(), packet.begin() + 5}, false);
    for (const auto& frame : {ClientFrame(WS_OPCODE_CONTINUATION, {packet.begin() + 5, packet.begin() + 16}, false),
                              ClientFrame(WS_OPCODE_PING, Bytes("still there?")),
                              ClientFrame(WS_OPCODE_CONTINUATION, {packet.begin() + 16, packet.end()})})
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    ASSERT_TRUE(peer.Send(bytes));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    // Further steps would bring out a second data event if the frames were also delivered one by
    // one.
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_EQ(EventsOfType(3).size(), 1u);
    EXPECT_EQ(EventsOfType(3)[0]["id"], row);
    // The size is the text's alone, without the engine's 12 bytes. Message type 2 is text, taken
    // from the first frame.
    EXPECT_EQ(EventsOfType(3)[0]["size"], "13");
    EXPECT_EQ(EventsOfType(3)[0]["message_type"], "2");
    EXPECT_EQ(peer.Receive(14), ServerFrame(WS_OPCODE_PONG, "still there?"));

    // Game code's packets go out as one binary frame holding the engine packet.
    const int32_t buffer = BufferOf("back");
    // The result counts the engine packet, 4 + 12 = 16. The frame header is left out of it, so the
    // peer reads 18 bytes.
    EXPECT_EQ(Num("network_send_packet", Args(std::stoi(row), buffer, 4)), 16.0);
    const std::vector<uint8_t> back = Packet("back");
    EXPECT_EQ(peer.Receive(18), ServerFrame(WS_OPCODE_BINARY, std::string(back.begin(), back.end())));

    // The connection ends here without a close frame, and game code still gets its disconnect
    // event.
    peer.Close();
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(2); }));
}

TEST_F(WebSocketServer, RefusesBadUpgradeRequestsWithTheReason)
{
    const int32_t server = WsServer();
    struct Case {
        std::string request;
        const char* reason;
    };
    // The reason printed names the header at fault: one that is absent "was not sent", while one
    // with the wrong value is described by what it lacks.
    const Case cases[] = {
        {Request("Upgrade: websocket\r\nConnection: Upgrade\r\n"), "'Sec-WebSocket-Key' was not sent"},
        {Request("Upgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kSampleKey + "\r\n"),
         "'Upgrade' is not 'websocket'"},
        {Request("Upgrade: websocket\r\nConnection: keep-alive\r\nSec-WebSocket-Key: " + kSampleKey + "\r\n"),
         "'Connection' does not contain 'Upgrade'"},
        {Request("Upgrade: websocket\r\nSec-WebSocket-Key: " + kSampleKey + "\r\n"), "'Connection' was not sent"},
        // A name with nothing after its colon: the value stays inside its line.
        {Request("Upgrade:\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kSampleKey + "\r\n"),
         "'Upgrade' is not 'websocket'"},
        // The value starts two characters after the colon.
        {Request("Upgrade:websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kSampleKey + "\r\n"),
         "'Upgrade' is not 'websocket'"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A refusal ends the connection, so each case needs a peer of its own.
        Peer peer = Join(server);
        ASSERT_TRUE(peer.Send(Bytes(c.request)));
        // Join has already seen the count reach 1, so 0 means the server dropped this peer.
        ASSERT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == 0; }));
        EXPECT_TRUE(ConsoleHas(std::string("WS handshake failed (") + c.reason + ").\n")) << m_console.text;
        EXPECT_TRUE(peer.SeesClose());
    }
    // The last case is no GET request, and the console shows its bytes one by one with blanks
    // between them.
    EXPECT_TRUE(ConsoleHas("Request data: P O S T"));
    EXPECT_TRUE(m_log.Seen().empty());
}

// The key is the rest of its line from the second character after the colon:
// other blanks there, or none, are part of it and change the accept value.
TEST_F(WebSocketServer, TheKeyStartsTwoCharactersAfterTheColon)
{
    const int32_t server = WsServer(true);
    struct Case {
        std::string line;
        std::string key;
    };
    // Without a blank the key loses its first letter, with two blanks it keeps the second, and
    // blanks at the end stay. The accept value is worked out from that altered key.
    const Case cases[] = {
        {"Sec-WebSocket-Key: " + kSampleKey, kSampleKey},
        {"Sec-WebSocket-Key:" + kSampleKey, kSampleKey.substr(1)},
        {"Sec-WebSocket-Key:  " + kSampleKey, " " + kSampleKey},
        {"Sec-WebSocket-Key: " + kSampleKey + "  ", kSampleKey + "  "},
    };
    // Keeps the earlier peers connected while later ones join.
    std::vector<Peer> peers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        // The reference holds until the vector grows again, which is not before the next round.
        const Peer& peer = peers.emplace_back(Join(server));
        ASSERT_TRUE(peer.Send(Bytes(Request("Upgrade: websocket\r\nConnection: Upgrade\r\n" + c.line + "\r\n"))));
        const std::string expected = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Accept: " +
                                     WebSocket_AcceptKey(c.key) + "\r\n\r\n";
        // Connect events add up over the loop, so round i waits for i + 1 of them.
        ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1, i + 1); }));
        EXPECT_EQ(peer.Receive(expected.size()), expected);
    }
}

TEST_F(WebSocketServer, AFrameAnnouncingMoreThanTheLimitDropsTheConnection)
{
    const int32_t server = WsServer(true);
    Peer peer = Join(server);
    ASSERT_TRUE(peer.Send(Bytes(Request(kGoodHeaders))));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    // A 64-bit length of 2^44 bytes, masked: nothing is collected for it.
    ASSERT_TRUE(peer.Send({0x82, 0xff, 0, 0, 0x10, 0, 0, 0, 0, 0, 1, 2, 3, 4, 'x'}));
    // Game code sees the refused frame as a disconnect, with no data event before it.
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(2); }));
    EXPECT_TRUE(ConsoleHas("is more than it can take"));
    EXPECT_FALSE(HasEventOfType(3));
    EXPECT_TRUE(peer.SeesClose());
}

// On a raw server an empty message is a message; a close frame is answered
// with one, and the connection ends at once.
TEST_F(WebSocketServer, ARawConnectionPassesEmptyMessagesAndAnswersAClose)
{
    const int32_t server = WsServer(true);
    Peer peer = Join(server);
    ASSERT_TRUE(peer.Send(Bytes(Request(kGoodHeaders))));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    // The accept value is 28 characters whatever the key, so the whole response is 129 bytes.
    // Ending on the empty line shows that nothing of it is left in the stream.
    const std::string response = peer.Receive(129);
    ASSERT_TRUE(response.ends_with("\r\n\r\n")) << response;

    ASSERT_TRUE(peer.Send(ClientFrame(WS_OPCODE_TEXT, {})));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); })) << m_console.text;
    EXPECT_EQ(EventsOfType(3)[0]["size"], "0");
    EXPECT_EQ(EventsOfType(3)[0]["message_type"], "2");

    // 0x03e8 is 1000, the code for a normal close.
    ASSERT_TRUE(peer.Send(ClientFrame(WS_OPCODE_CLOSE, {0x03, 0xe8})));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(2); }));
    // Two header bytes and the same two-byte code sent back, unmasked.
    EXPECT_EQ(peer.Receive(4), ServerFrame(WS_OPCODE_CLOSE, "\x03\xe8"));
    EXPECT_TRUE(peer.SeesClose());
    EXPECT_TRUE(ConsoleHas("Connection closed, error code 1000.\n"));
}

// A frame the system takes only in part: the send answers -1 (not every
// byte went), and so does a send while the rest waits; the rest goes with
// the network passes, so the peer reads each frame whole and in order.
TEST_F(WebSocketServer, AFrameTheSystemTakesInPartStillReachesThePeerWhole)
{
    const int32_t server = WsServer(true);
    Peer peer = Join(server);
    ASSERT_TRUE(peer.Send(Bytes(Request(kGoodHeaders))));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    ASSERT_TRUE(peer.Receive(129).ends_with("\r\n\r\n"));
    const int32_t row = std::stoi(EventsOfType(1)[0]["socket"]);
    const int small = 4096;
    // With a small send buffer and a peer that is not reading yet, the system cannot take the
    // megabyte frame in one go.
    ASSERT_EQ(setsockopt(SocketAt(row)->m_handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);

    std::string big(1 << 20, '\0');
    // 251 has no factor in common with a power of two, so a block of 4096 bytes lost or sent twice
    // would shift the pattern and show in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    const auto sendRaw = [&](const std::string& bytes) {
        return Num("network_send_raw", Args(row, BufferOf(bytes), static_cast<int32_t>(bytes.size()), 1));
    };
    // The answer is -1 although the frame is on its way, so sending it again would not be a retry
    // but a second message.
    EXPECT_EQ(sendRaw(big), -1.0);
    // Refused outright: these bytes must not turn up in the stream, which is compared below
    // without them.
    EXPECT_EQ(sendRaw("not now"), -1.0);

    const std::string frame = ServerFrame(WS_OPCODE_BINARY, big);
    std::string received;
    // Each check empties the peer's side, which makes room for the server's next piece. The read
    // must not block, because the steps that send the rest run on this same thread.
    ASSERT_TRUE(StepUntil([&] {
        char chunk[65536];
        for (ssize_t got; (got = recv(peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
            received.append(chunk, static_cast<size_t>(got));
        return received.size() >= frame.size();
    }));
    // The peer may have the whole frame before the server's handle is writable again, and a send
    // made too early could answer -1 once more.
    pollfd room{SocketAt(row)->m_handle, POLLOUT, 0};
    ASSERT_EQ(poll(&room, 1, 2000), 1);
    EXPECT_EQ(sendRaw("after"), 5.0);
    // A 2-byte header and the 5 bytes of "after".
    received += peer.Receive(7);
    const std::string expected = frame + ServerFrame(WS_OPCODE_BINARY, "after");
    EXPECT_EQ(received.size(), expected.size());
    // Compares as a plain truth value, so a failure prints the first differing position and not a
    // megabyte of bytes.
    EXPECT_TRUE(received == expected) << "the stream differs from byte "
                                      << std::mismatch(received.begin(), received.end(), expected.begin(),
                                                       expected.end()).first - received.begin();
}

TEST_F(WebSocketServer, OwnClientTalksToOwnServer)
{
    const int32_t server = WsServer();
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(6)));
    const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPort(server)) + "/game";
    // The waiting form of connect: 0 means the client is connected when the call returns.
    ASSERT_EQ(Num("network_connect", Args(client, Text(url.c_str()), 0)), 0.0) << m_console.text;
    EXPECT_TRUE(ConsoleHas("WebSocket connection established"));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    const int32_t row = std::stoi(EventsOfType(1)[0]["socket"]);

    // Each result is the text and the engine's 12 bytes: 11 + 12 = 23 here and 12 + 12 = 24 below.
    EXPECT_EQ(Num("network_send_packet", Args(client, BufferOf("from client"), 11)), 23.0);
    EXPECT_EQ(Num("network_send_packet", Args(row, BufferOf("from server!"), 12)), 24.0);
    ASSERT_TRUE(StepUntil([&] { return EventsOfType(3).size() >= 2; })) << m_console.text;
    for (const auto& event : EventsOfType(3)) {
        // The event's id is the socket that received the data, so the server's row gets the
        // client's 11 bytes and the client gets the 12 sent back.
        EXPECT_EQ(event["size"], event["id"] == std::to_string(row) ? "11" : "12");
        EXPECT_EQ(event["message_type"], "1");
    }

    // Without waiting: the id at once, the handshake over the client in later steps.
    const auto second = static_cast<int32_t>(Num("network_create_socket", Args(6)));
    EXPECT_EQ(Num("network_connect_async", Args(second, Text(url.c_str()), 0)), second);
    // Event type 4 reports the client's outcome. The second connect event is the server's, the
    // first being from the client above.
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(4) && HasEventOfType(1, 2); })) << m_console.text;
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "1");
    EXPECT_EQ(EventsOfType(4)[0]["socket"], std::to_string(second));
}

TEST_F(WebSocketServer, AHandshakeCutByTheServersCloseWaitsOutTheConnectTimeout)
{
    // A raw server sends no greeting; its close comes while the client waits
    // for one, and the client keeps waiting until the connect timeout.
    g_NetworkClock = FakeClock;
    const int32_t server = WsServer(true);
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(6)));
    const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPort(server)) + "/";
    EXPECT_EQ(Num("network_connect_async", Args(client, Text(url.c_str()), 0)), client);
    // The client is upgraded and now stands at step 1, waiting for a greeting that a raw server
    // does not send.
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1) && SocketAt(client)->m_handshakeStep == 1; }))
        << m_console.text;
    Call("network_destroy", Args(std::stoi(EventsOfType(1)[0]["socket"])));
    ASSERT_TRUE(StepUntil([&] { return SocketAt(client)->m_client->IsClosed(); })) << m_console.text;
    // The connection is already closed, yet a few more steps must not report the outcome.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FALSE(HasEventOfType(4));
    // The timeout is in milliseconds and the clock in microseconds, hence the factor 1000; the
    // extra 1 puts the time just past the limit.
    g_FakeNow += static_cast<int64_t>(g_NetworkConnectTimeoutMs) * 1000 + 1;
    Step();
    ASSERT_TRUE(HasEventOfType(4)) << m_console.text;
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "0");
    const std::string id = std::to_string(client);
    // The console has to tell a timeout from a failure, so the absence of the other wording is
    // checked as well.
    EXPECT_TRUE(ConsoleHas("Socket(" + id + "): Handshake step 1 timed out")) << m_console.text;
    EXPECT_FALSE(ConsoleHas("Socket(" + id + "): Handshake step 1 failed")) << m_console.text;
}

TEST_F(WebSocketServer, RawAsyncClientSendsTextToARawServer)
{
    const int32_t server = WsServer(true);
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(6)));
    // An address without a scheme: a kind 6 socket takes it as plain ws.
    const std::string url = "127.0.0.1:" + std::to_string(ServerPort(server));
    EXPECT_EQ(Num("network_connect_raw_async", Args(client, Text(url.c_str()), 0)), client);
    // The call itself reports nothing; the outcome arrives as an event in a later step.
    EXPECT_FALSE(HasEventOfType(4));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(4) && HasEventOfType(1); })) << m_console.text;
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "1");

    // A raw send adds no engine bytes, so the result is the text's own 11. The last argument, 2,
    // asks for a text frame and comes back as the message type.
    EXPECT_EQ(Num("network_send_raw", Args(client, BufferOf("plain words"), 11, 2)), 11.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    EXPECT_EQ(EventsOfType(3)[0]["size"], "11");
    EXPECT_EQ(EventsOfType(3)[0]["message_type"], "2");
}

TEST_F(WebSocketServer, AnUpgradeAnsweredWith404FailsTheConnectAfterPrintingTheBody)
{
    FixedHttpServer http("HTTP/1.1 404 Not Found\r\nContent-Length: 28\r\n\r\nno such place\nnor this one\n");
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(6)));
    const std::string url = "ws://127.0.0.1:" + std::to_string(http.port) + "/missing";
    // This connect waits for the response, so the refusal is its return value and not a later
    // event.
    EXPECT_EQ(Num("network_connect", Args(client, Text(url.c_str()), 0)), -1.0);
    const std::string id = std::to_string(client);
    // Each line of the body is printed on its own behind the socket's number.
    EXPECT_TRUE(ConsoleHas("Socket(" + id + "): Bad HTTP response code from server (404)\nSocket(" + id +
                           "): no such place\nSocket(" + id + "): nor this one\n"))
        << m_console.text;
    // The failed connect leaves the socket's row in place but without a client.
    EXPECT_EQ(SocketAt(client)->m_client, nullptr);
    // The opening request names the runner as its agent.
    EXPECT_NE(http.Request().find("\r\nUser-Agent: Quillwork\r\n"), std::string::npos) << http.Request();
}

}  // namespace socket_test
