// Framed packets over TCP leave together: the system holds a frame's
// packets until the frame ends (or the next network pass), a close that
// resets the connection sends them first, and each send still answers for
// its own packet, failures included.
#include <linux/sockios.h>
#include <sys/ioctl.h>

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

class HeldSends : public SocketTest {
public:
    double SendPacket(const std::string& text)
    {
        return Num("network_send_packet", Args(m_row, BufferOf(text), static_cast<int32_t>(text.size())));
    }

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
        // The peer's packet acknowledges the confirmation: an acknowledgement
        // arriving later would send held bytes of itself and hide a missing push.
        ASSERT_TRUE(m_peer.Send(Packet("ready")));
        ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    }
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

    Peer m_peer;
    int32_t m_row = -1;
};

// Game code sends during the frame; the tick's frame ends with no network
// pass after it, and the peer has both packets, in order.
TEST_F(HeldSends, AFramesPacketsReachThePeerWhenTheFrameEnds)
{
    static HeldSends* s_test = nullptr;
    static std::vector<double> s_results;
    s_test = this;
    s_results.clear();
    static const TickClock clock{TickNow, TickWait};
    Tick_SetClock(&clock);
    GR_SetTimingMethod(TIMING_SLEEP);
    g_GameRunning = true;
    Run_SetFrameOverride([](uint8_t*) {
        s_results.push_back(s_test->SendPacket("first"));
        s_results.push_back(s_test->SendPacket("second!"));
    });
    Runner_Tick();
    Run_SetFrameOverride(nullptr);
    Tick_SetClock(nullptr);
    GR_SetTimingMethod(TIMING_COUNT_VSYNCS);

    EXPECT_EQ(s_results, (std::vector<double>{17.0, 19.0}));
    // Nothing left unsent: the system would let held bytes go by itself,
    // but only some 200 ms later.
    int unsent = -1;
    ASSERT_EQ(ioctl(SocketAt(m_row)->m_handle, SIOCOUTQNSD, &unsent), 0);
    EXPECT_EQ(unsent, 0);
    EXPECT_EQ(m_peer.Receive(36), Bytes(Packet("first")) + Bytes(Packet("second!")));
}

// Avoiding TIME_WAIT makes the close a reset, which would drop held bytes.
TEST_F(HeldSends, AResettingCloseSendsThePacketsFirst)
{
    EXPECT_EQ(Num("network_set_config", Args(4, m_row)), 0.0);
    EXPECT_EQ(SendPacket("last words"), 22.0);
    Num("network_destroy", Args(m_row));
    EXPECT_EQ(m_peer.Receive(22), Bytes(Packet("last words")));
}

TEST_F(HeldSends, ASendOnAResetConnectionFailsAtOnce)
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

// The connection breaks while a packet waits for the push: the push loses
// it, and the game hears of the loss as of a failed send, from the next
// send and from the connection's disconnect event.
TEST_F(HeldSends, APacketLostAtThePushFailsTheNextSendAndTheConnectionGoes)
{
    EXPECT_EQ(SendPacket("first"), 17.0);
    EXPECT_EQ(SendPacket("held"), 16.0);
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(m_peer.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    m_peer.Close();
    // The reset has arrived once the connection reads as ready.
    pollfd ready{SocketAt(m_row)->m_handle, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 2000), 1);
    Network_PushSends();
    EXPECT_TRUE(SocketAt(m_row)->m_held.empty());
    EXPECT_EQ(SendPacket("next"), -1.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(2); }, 300));
    EXPECT_EQ(EventsOfType(2)[0]["socket"], std::to_string(m_row));
}

// A burst beyond what the system takes: the rest waits for later pushes,
// a packet sent while none of it goes is refused, and the peer reads every
// packet that counted as sent, whole and in order.
TEST_F(HeldSends, ABurstTheSystemCannotTakeArrivesWholeAndInOrder)
{
    const int small = 4096;
    ASSERT_EQ(setsockopt(SocketAt(m_row)->m_handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    constexpr int kCount = 64;
    const std::string payload(8000, 'p');
    std::string expected;
    for (int i = 0; i < kCount; ++i) {
        const std::string text = std::to_string(i) + payload;
        ASSERT_EQ(SendPacket(text), static_cast<double>(text.size() + 12)) << i;
        expected += Bytes(Packet(text));
    }
    Network_PushSends();
    ASSERT_FALSE(SocketAt(m_row)->m_held.empty());
    EXPECT_EQ(SendPacket("refused"), -1.0);

    std::string received;
    for (int i = 0; i < 3000 && received.size() < expected.size(); ++i) {
        Step();
        char chunk[65536];
        const ssize_t got = recv(m_peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) received.append(chunk, static_cast<size_t>(got));
        if (got <= 0) poll(nullptr, 0, 1);
    }
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
    EXPECT_TRUE(SocketAt(m_row)->m_held.empty());
}

}  // namespace socket_test
