// Servers: limits, the connect handshake as a plain peer sees it, refusal
// beyond the maximum, raw servers, the listening queue and one accept a
// step, and the client's handshake timeout.
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/resource.h>

#include "tests/net/socket_test_support.h"

namespace socket_test {

using Servers = SocketTest;

// The upper bound is tried from both sides: 1014 clients make a server and 1015 give an error.
TEST_F(Servers, ClientLimitIs1014)
{
    EXPECT_GE(Num("network_create_server", Args(0, 0, 1014)), 0.0);
    EXPECT_EQ(ErrorOf("network_create_server", Args(0, 0, 1015)),
              "Maximum number of clients for server must be less than 1014 on this platform");
    EXPECT_EQ(ErrorOf("network_create_server", Args(0, 0, 0)), "Maximum number of clients for server cannot be less than 1");
    // The port and the client count are ones that pass elsewhere, so this error comes from the
    // first argument, 2.
    EXPECT_EQ(ErrorOf("network_create_server", Args(2, 0, 4)), "Error: Bluetooth not yet implemented");
}

// The server counts a connection as soon as it accepts it, but posts the connect event (type 1)
// only after the right answer to its greeting. The test walks that order: count, greeting, answer,
// event, confirmation, data, disconnect.
TEST_F(Servers, HandshakeAsAPlainPeerSeesIt)
{
    const int32_t server = Server(false);
    Peer peer = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == 1; }));
    // The greeting ends in a zero byte that counts among the 18, so the expected string needs its
    // length given; built from the literal alone it would stop at 17.
    EXPECT_EQ(peer.Receive(18), std::string("QW:Tessel-Connect\0", 18));
    EXPECT_TRUE(EventsOfType(1).empty());

    // The answer in two pieces: the first waits for the second.
    const std::vector<uint8_t> answer = Answer();
    ASSERT_TRUE(peer.Send({answer.begin(), answer.begin() + 10}));
    // Gives the server many chances to act on the half answer before the check that it did not.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(EventsOfType(1).empty());
    ASSERT_TRUE(peer.Send({answer.begin() + 10, answer.end()}));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    // More steps, so that a second connect event would show in the count below.
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_EQ(EventsOfType(1).size(), 1u);
    const auto event = EventsOfType(1)[0];
    EXPECT_EQ(event["id"], std::to_string(server));
    // The port in the event is the one the server listens on, not the peer's own.
    EXPECT_EQ(event["port"], std::to_string(ServerPort(server)));
    EXPECT_EQ(event["ip"], "127.0.0.1");
    const std::string confirmation = peer.Receive(12);
    // Three words of four bytes make up the 12 bytes read.
    const std::vector<uint8_t> expected = Words({kHandshakeConfirmWord1, kHandshakeConfirmWord2, 12});
    EXPECT_EQ(confirmation, std::string(expected.begin(), expected.end()));

    // Framed data now reaches game code; closing posts the disconnect.
    ASSERT_TRUE(peer.Send(Packet("ping")));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    // Data events name the connection's own row, which the connect event gave as "socket", and not
    // the server's.
    EXPECT_EQ(EventsOfType(3)[0]["id"], event["socket"]);
    peer.Close();
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(2); }));
    EXPECT_EQ(EventsOfType(2)[0]["socket"], event["socket"]);
    EXPECT_EQ(Socket_Slot(server)->server->m_clientCount, 0);
}

// The count rises at accept and falls again when the answer is wrong. As no connect event was
// posted, no disconnect may follow: the log must stay empty.
TEST_F(Servers, AWrongAnswerIsClosedWithoutAnEvent)
{
    const int32_t server = Server(false);
    Peer peer = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == 1; }));
    ASSERT_EQ(peer.Receive(18).size(), 18u);
    ASSERT_TRUE(peer.Send(std::vector<uint8_t>(16, 0x41)));
    ASSERT_TRUE(StepUntil([&] { return Socket_Slot(server)->server->m_clientCount == 0; }));
    EXPECT_TRUE(peer.SeesClose());
    EXPECT_NE(m_console.text.find("ERROR: login failed\n"), std::string::npos);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(m_log.Seen().empty());
}

// Even a raw server, which sends no greeting, writes "QW:BYE" to the connection it turns away
// before closing it. The refusal posts no event, so the test waits for the console text.
TEST_F(Servers, TheConnectionOverTheMaximumIsRefused)
{
    const int32_t server = Server(true, 1);
    Peer first = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    Peer second = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return m_console.text.find("Client Refused") != std::string::npos; }));
    EXPECT_EQ(second.Receive(6), "QW:BYE");
    EXPECT_TRUE(second.SeesClose());
    EXPECT_NE(m_console.text.find("Client Refused: 127.0.0.1\n"), std::string::npos);

    // The first is untouched: its data still arrives.
    ASSERT_TRUE(first.Send({'o', 'k'}));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    EXPECT_EQ(EventsOfType(3)[0]["size"], "2");
    EXPECT_EQ(EventsOfType(1).size(), 1u);
}

TEST_F(Servers, ARawServerAnnouncesAtAcceptAndSendsNoGreeting)
{
    const int32_t server = Server(true);
    Peer peer = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    for (int i = 0; i < 5; ++i) Step();
    char byte = 0;
    // -1 with EAGAIN means an open connection with nothing to read. Had the server closed it, recv
    // would return 0, and a greeting would return 1.
    EXPECT_EQ(recv(peer.Handle(), &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
}

namespace {

// The backlog a listening IPv6 TCP socket on the port was given, as the
// system reports it (sock_diag); -1 when it reports none.
int ListenBacklog(uint16_t port)
{
    // The kernel is asked over netlink, since the sockets API has no call that reads a backlog
    // back.
    const int handle = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (handle < 0) return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // A dump returns every socket that matches the family, protocol and state, so the port is
    // picked out of the replies below.
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET6;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    // The states are a bit mask: TCP_LISTEN is 10, so this is bit 10 and leaves out the accepted
    // connections on the same port.
    ask.request.idiag_states = 1u << TCP_LISTEN;
    int backlog = -1;
    if (send(handle, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
        alignas(nlmsghdr) char reply[16384];
        // A dump can take several datagrams, each with several messages; it is over at NLMSG_DONE
        // or an error, not at the end of one read.
        for (bool done = false; !done;) {
            ssize_t length = recv(handle, reply, sizeof reply, 0);
            if (length <= 0) break;
            for (auto* message = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(message, length);
                 message = NLMSG_NEXT(message, length)) {
                // Checked before the payload is read, because these two messages carry no
                // inet_diag_msg.
                if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
                // The port comes in network byte order. For a listening socket idiag_wqueue holds
                // the backlog limit, not bytes waiting to be sent.
                if (ntohs(socketInfo->id.idiag_sport) == port) backlog = static_cast<int>(socketInfo->idiag_wqueue);
            }
        }
    }
    close(handle);
    return backlog;
}

}  // namespace

// A stream server listens with a backlog of 5, and a step takes one of the
// connections that wait: the others stay queued for the steps after it.
TEST_F(Servers, AStepTakesOneOfTheConnectionsThatWait)
{
    // Room for 100 clients shows that the backlog of 5 does not follow the maximum. The server is
    // raw, so each accept posts its event at once and can be counted step by step.
    const int32_t server = Server(true, 100);
    EXPECT_EQ(ListenBacklog(ServerPort(server)), 5);
    std::vector<Peer> peers;
    // Three fit in the backlog, so the system completes these connections before the server has
    // taken any of them.
    for (int i = 0; i < 3; ++i) {
        peers.push_back(Peer::ConnectTo(ServerPort(server)));
        ASSERT_GE(peers.back().Handle(), 0);
    }
    // After step 1 there is one event, after step 2 two, after step 3 three; a step that drained
    // the queue would already fail at the first count.
    for (size_t taken = 1; taken <= peers.size(); ++taken) {
        Step();
        EXPECT_EQ(EventsOfType(1).size(), taken);
        EXPECT_EQ(Socket_Slot(server)->server->m_clientCount, static_cast<int32_t>(taken));
    }
    Step();
    EXPECT_EQ(EventsOfType(1).size(), peers.size());
}

TEST_F(Servers, AGreetingThatNeverComesTimesOut)
{
    // Set before the client connects, so the start and the end of its wait are read from the same
    // clock.
    g_NetworkClock = FakeClock;
    const int32_t server = Server(true);  // raw: it never greets
    const int32_t client = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    EXPECT_EQ(Num("network_connect_async", Args(client, Text("127.0.0.1"), ServerPort(server))), client);
    ASSERT_TRUE(StepUntil([&] { return SocketAt(client)->m_handshakeStep == 1; }));
    // The clock stands still here, so steps alone must not bring the timeout.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(EventsOfType(4).empty());
    // The timeout is in milliseconds and the clock in microseconds: 5000 ms would move it by
    // 5,000,001, one past the limit. The cast makes the product 64 bits wide.
    g_FakeNow += static_cast<int64_t>(g_NetworkConnectTimeoutMs) * 1000 + 1;
    Step();
    ASSERT_EQ(EventsOfType(4).size(), 1u);
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "0");
    EXPECT_NE(m_console.text.find("Socket(" + std::to_string(client) + "): Handshake step 1 timed out"),
              std::string::npos);
}

// Descriptors above 1024 (FD_SETSIZE) must work like any other.
TEST_F(Servers, HighDescriptorsAreServed)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The soft limit can be raised only up to the hard one, so a system with less room skips the
    // test.
    if (limit.rlim_max < 1400) GTEST_SKIP() << "cannot open descriptors above 1024 here";
    const rlimit saved = limit;
    limit.rlim_cur = 1400;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> fillers;
    // open returns the lowest free number, so filling up to 1100 pushes the sockets made next
    // above 1024, and the limit of 1400 leaves them some 300 numbers.
    for (;;) {
        const int fd = open("/dev/null", O_RDONLY);
        if (fd < 0) break;
        fillers.push_back(fd);
        if (fd >= 1100) break;
    }

    const int32_t server = Server(false);
    int32_t row = -1;
    const int32_t client = ConnectedClient(server, &row);
    EXPECT_GT(Socket_Slot(server)->server->m_listener->m_handle, 1024);
    EXPECT_GT(SocketAt(row)->m_handle, 1024);
    // 4 bytes of payload and the 12 of the packet header.
    EXPECT_EQ(Num("network_send_packet", Args(client, BufferOf("high"), 4)), 16.0);
    EXPECT_TRUE(StepUntil([&] { return HasEventOfType(3); }));

    FreeAllSockets();
    for (int fd : fillers) close(fd);
    // Puts the old soft limit back for the tests that run after this one in the process.
    setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace socket_test

namespace socket_test {

// A datagram server reads every datagram that waits: an empty one gives no
// event and holds back none of those after it; a framed one loses its header.
TEST_F(Servers, ADatagramServerReadsPastAnEmptyDatagram)
{
    const auto server = static_cast<int32_t>(Num("network_create_server", Args(1, 0, 4)));
    ASSERT_GE(server, 0);
    Peer peer(socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(ServerPort(server));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto send = [&](const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(sendto(peer.Handle(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    };
    // Reading an empty datagram returns 0, which on a stream would mean that the peer closed; here
    // the server must read on.
    send({});
    // Leaves as 18 bytes and must be reported as 6, without its header; the raw one below keeps
    // its 3.
    send(Packet("framed"));
    send({'r', 'a', 'w'});
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3, 2); }, 300)) << m_console.text;
    // One more step, so that an event for the empty datagram would be counted too.
    Step();
    const auto events = EventsOfType(3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["size"], "6");
    EXPECT_EQ(events[1]["size"], "3");
    // With no connection there is no row for the peer, so the event carries the server's id.
    EXPECT_EQ(events[0]["id"], std::to_string(server));
}

}  // namespace socket_test
