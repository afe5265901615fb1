// Framed packets over TCP go out in the call that sends them, each call
// answering with what the system took: inside a frame, on a broken
// connection, and on a connection whose peer is not reading, where the
// stream still carries every packet whole.
#include "runner/gfx/gr_present.h"
#include "runner/shell/frame.h"
#include "runner/shell/tick.h"
#include "tests/net/socket_test_support.h"

namespace socket_test {

namespace {

int64_t s_tickNow = 5000000;
int64_t TickNow() { return s_tickNow; }
void TickWait(int64_t microseconds) { s_tickNow += microseconds > 0 ? microseconds : 0; }

}  // namespace

class PacketSends : public SocketTest {
public:
    double SendPacket(const std::string& text)
    {
        return Num("network_send_packet", Args(m_row, BufferOf(text), static_cast<int32_t>(text.size())));
    }
    // What the peer can read now, without waiting.
    std::string Waiting() const
    {
        std::string bytes;
        char chunk[65536];
        for (ssize_t got; (got = recv(m_peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
            bytes.append(chunk, static_cast<size_t>(got));
        return bytes;
    }
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

protected:
    // One of our servers and a plain peer through the handshake; the
    // server's row for the connection.
    void SetUp() override
    {
        const int32_t server = Server(false);
        m_peer = Peer::ConnectTo(ServerPort(server));
        ASSERT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == 1; }));
        ASSERT_EQ(m_peer.Receive(18).size(), 18u);
        ASSERT_TRUE(m_peer.Send(Answer()));
        ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
        ASSERT_EQ(m_peer.Receive(12).size(), 12u);
        m_row = std::stoi(EventsOfType(1)[0]["socket"]);
    }

public:
    Peer m_peer;
    int32_t m_row = -1;
};

// Game code sends three packets in one frame: each has left the socket and
// reaches the peer before the next send, with no network pass between.
TEST_F(PacketSends, EachPacketOfAFrameIsAtThePeerWhenItsSendReturns)
{
    static PacketSends* s_test = nullptr;
    struct Sent {
        double result;
        std::string atPeer;
    };
    static std::vector<Sent> s_sent;
    s_test = this;
    s_sent.clear();
    static const TickClock clock{TickNow, TickWait};
    Tick_SetClock(&clock);
    GR_SetTimingMethod(TIMING_SLEEP);
    g_GameRunning = true;
    Run_SetFrameOverride([](uint8_t*) {
        for (const char* text : {"first", "second!", "third one"}) {
            Sent sent{s_test->SendPacket(text), {}};
            sent.atPeer = s_test->m_peer.Receive(std::strlen(text) + 12);
            s_sent.push_back(sent);
        }
    });
    Runner_Tick();
    Run_SetFrameOverride(nullptr);
    Tick_SetClock(nullptr);
    GR_SetTimingMethod(TIMING_COUNT_VSYNCS);

    ASSERT_EQ(s_sent.size(), 3u);
    const std::string texts[] = {"first", "second!", "third one"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(s_sent[i].result, static_cast<double>(texts[i].size() + 12));
        EXPECT_EQ(s_sent[i].atPeer, Bytes(Packet(texts[i])));
    }
}

TEST_F(PacketSends, ASendOnAResetConnectionFailsAtOnce)
{
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(m_peer.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    m_peer.Close();
    // No network pass in between: the failure is the send's own.
    double result = 0;
    for (int i = 0; i < 200 && result >= 0; ++i) {
        result = SendPacket("anyone there?");
        if (result >= 0) poll(nullptr, 0, 5);
    }
    EXPECT_EQ(result, -1.0);
}

// The peer is not reading and game code sends a packet larger than the
// system can hold: that send answers with what the system took, and a packet
// sent while the rest still waits answers -1 with none of it sent. The rest
// goes with the network passes, so the peer reads every packet whole and in
// order.
TEST_F(PacketSends, APacketTheSystemTakesInPartStillReachesThePeerWhole)
{
    const int small = 4096;
    ASSERT_EQ(setsockopt(SocketAt(m_row)->m_handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    const double whole = static_cast<double>(big.size() + 12);
    const double taken = SendPacket(big);
    ASSERT_GT(taken, 0.0);
    ASSERT_LT(taken, whole);
    EXPECT_EQ(SendPacket("not now"), -1.0);

    std::string received;
    ASSERT_TRUE(StepUntil([&] {
        received += Waiting();
        return received.size() >= big.size() + 12;
    }));
    // The system frees the socket's room as the peer acknowledges.
    pollfd room{SocketAt(m_row)->m_handle, POLLOUT, 0};
    ASSERT_EQ(poll(&room, 1, 2000), 1);
    EXPECT_EQ(SendPacket("after"), 17.0);
    received += m_peer.Receive(17);
    const std::string expected = Bytes(Packet(big)) + Bytes(Packet("after"));
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the stream differs from byte "
                                      << std::mismatch(received.begin(), received.end(), expected.begin(),
                                                       expected.end()).first - received.begin();
}

}  // namespace socket_test
