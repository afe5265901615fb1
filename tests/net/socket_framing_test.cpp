// Framed packets over TCP between a client and a server of ours, datagrams
// between two UDP sockets, and non-blocking connects.
#include "runner/core/command_line.h"
#include "tests/net/socket_test_support.h"

namespace socket_test {

// Both ends live in this process and share one socket table, one event log and one step loop, so a
// single Step moves client and server alike. m_client is the client's own row, and m_row is the
// row the server gave its side of the same connection.
class SocketFraming : public SocketTest {
protected:
    void SetUp() override
    {
        // false picks the server built-in with the handshake, which the network_connect call in
        // ConnectedClient relies on.
        m_server = Server(false);
        ASSERT_GE(m_server, 0);
        // ConnectedClient steps until the server reports the connection, and leaves -1 in m_row if
        // no such event was seen. A fatal failure here keeps the test body from running on bad
        // rows.
        m_client = ConnectedClient(m_server, &m_row);
        ASSERT_GE(m_row, 0);
    }
    // Bytes the server's connection sends to our client as they stand.
    void ToClient(const std::vector<uint8_t>& bytes)
    {
        // This goes straight to the socket's Send and adds no header, so a test can send half a
        // packet or plain junk. A short send counts as a failure, since the tests depend on exact
        // byte counts.
        ASSERT_EQ(SocketAt(m_row)->Send(bytes.data(), static_cast<int64_t>(bytes.size())),
                  static_cast<int64_t>(bytes.size()));
    }
    // Steps until the client has nothing left to read.
    void Drain()
    {
        // StepUntil steps before it checks, so at least one step has run when the condition is
        // first tested. Tests that expect no event wait this way, as they have no event to wait
        // for.
        ASSERT_TRUE(StepUntil([&] { return SocketAt(m_client)->BytesAvailable() == 0; }));
        Step();
    }
    std::vector<std::string> ClientDataSizes() const
    {
        // The log holds events of both ends, so the id filter is what leaves out data the server's
        // side received. Sizes stay text, as the event carries them, and keep the order of
        // arrival.
        std::vector<std::string> sizes;
        for (const auto& event : EventsOfType(3))
            if (event["id"] == std::to_string(m_client)) sizes.push_back(event["size"]);
        return sizes;
    }

    int32_t m_server = -1;
    int32_t m_client = -1;
    int32_t m_row = -1;
};

TEST_F(SocketFraming, SendPacketReachesTheServerAsOneDataEvent)
{
    const int32_t buffer = BufferOf("hello");
    // The result counts the header too: three 4-byte words make 12, plus 5 bytes of payload gives
    // 17. The event below reports the payload alone.
    EXPECT_EQ(Num("network_send_packet", Args(m_client, buffer, 5)), 17.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    const auto event = EventsOfType(3)[0];
    // The event names the server's row for this connection, not the listening server's row, while
    // the port is the one the server listens on.
    EXPECT_EQ(event["id"], std::to_string(m_row));
    EXPECT_EQ(event["size"], "5");
    EXPECT_EQ(event["port"], std::to_string(ServerPort(m_server)));
    EXPECT_EQ(event["ip"], "127.0.0.1");
}

TEST_F(SocketFraming, TwoPacketsInOneReadGiveTwoEventsInOrder)
{
    std::vector<uint8_t> both = Packet("abc");
    const std::vector<uint8_t> second = Packet("defgh");
    both.insert(both.end(), second.begin(), second.end());
    // One Send carries 15 + 17 = 32 bytes, so a single read can hold both packets. The reader has
    // to go on parsing after the first one ends.
    ToClient(both);
    ASSERT_TRUE(StepUntil([&] { return ClientDataSizes().size() >= 2; }));
    EXPECT_EQ(ClientDataSizes(), (std::vector<std::string>{"3", "5"}));
}

TEST_F(SocketFraming, APacketSplitAcrossStepsGivesOneEventInTheSecond)
{
    // The packet is 12 + 13 = 25 bytes and goes out in pieces of 7, 16 and 2.
    const std::vector<uint8_t> packet = Packet("split payload");
    ToClient(std::vector<uint8_t>(packet.begin(), packet.begin() + 7));  // not even a whole header
    // Waiting for the carry to hold the piece proves it was read on its own. Without the wait, TCP
    // could join the pieces and the split would go untested.
    ASSERT_TRUE(StepUntil([&] { return SocketAt(m_client)->m_carryCount == 7; }));
    ToClient(std::vector<uint8_t>(packet.begin() + 7, packet.end() - 2));
    // The carry grows across reads: 7 + 16 = 23 bytes, two short of the whole packet, so there
    // must be no event yet.
    ASSERT_TRUE(StepUntil([&] { return SocketAt(m_client)->m_carryCount == static_cast<int32_t>(packet.size()) - 2; }));
    EXPECT_TRUE(ClientDataSizes().empty());
    ToClient(std::vector<uint8_t>(packet.end() - 2, packet.end()));
    ASSERT_TRUE(StepUntil([&] { return !ClientDataSizes().empty(); }));
    // Draining after the first event gives a wrongly repeated one the chance to show up before the
    // list is compared.
    Drain();
    EXPECT_EQ(ClientDataSizes(), (std::vector<std::string>{"13"}));
}

TEST_F(SocketFraming, AZeroLengthPayloadGivesSizeZero)
{
    // The packet is a bare 12-byte header. It is complete as soon as the header is, and still has
    // to produce an event.
    ToClient(Packet(""));
    ASSERT_TRUE(StepUntil([&] { return !ClientDataSizes().empty(); }));
    EXPECT_EQ(ClientDataSizes(), (std::vector<std::string>{"0"}));
}

TEST_F(SocketFraming, BytesWithoutTheHeaderAreDroppedWithWhatFollowsInTheRead)
{
    // These 13 bytes are longer than a header, so the reader can judge them at once instead of
    // carrying them over as an incomplete one.
    std::vector<uint8_t> bytes = {'n', 'o', 't', ' ', 'a', ' ', 'h', 'e', 'a', 'd', 'e', 'r', '!'};
    const std::vector<uint8_t> valid = Packet("lost");
    bytes.insert(bytes.end(), valid.begin(), valid.end());
    ToClient(bytes);
    Drain();
    EXPECT_TRUE(ClientDataSizes().empty());
    EXPECT_NE(m_console.text.find("WARNING: Discarding malformed data on socket " + std::to_string(m_client) +
                                  " - are you mixing raw/non-raw network APIs?\n"),
              std::string::npos);
    // The connection goes on: the next packet arrives.
    ToClient(Packet("next"));
    ASSERT_TRUE(StepUntil([&] { return !ClientDataSizes().empty(); }));
    // Exactly one size shows two things: the junk left nothing in the carry to spoil this packet,
    // and "lost" did not turn up late.
    EXPECT_EQ(ClientDataSizes(), (std::vector<std::string>{"4"}));
}

// A header announcing nearly 4 GiB: its size plus the header must not wrap
// to a small number, and the bytes must not be collected without end.
TEST_F(SocketFraming, AnOversizedPacketDropsTheConnection)
{
    // In 32 bits 0xFFFFFFF8 + 12 wraps to 4, which would make the packet look complete after a few
    // bytes.
    std::vector<uint8_t> header = Words({kPacketMagic, kPacketHeaderSize, 0xFFFFFFF8u});
    header.resize(header.size() + 64, 'x');
    ToClient(header);
    // The client's row keeps its socket object after the drop; only the handle becomes -1. That is
    // why the object can still be read below.
    ASSERT_TRUE(StepUntil([&] { return SocketAt(m_client)->m_handle == -1; }));
    EXPECT_TRUE(ClientDataSizes().empty());
    EXPECT_EQ(SocketAt(m_client)->m_carryCount, 0);
    EXPECT_NE(m_console.text.find("WARNING: Dropping connection on socket"), std::string::npos);

    // The same from a client to a server: the server lets the connection go.
    int32_t row = -1;
    // The first client's connection is gone, so this part needs a new one with its own server row.
    const int32_t other = ConnectedClient(m_server, &row);
    // 0x7FFFFFFF is the largest signed 32-bit value, so adding the 12 header bytes overflows a
    // signed sum where the earlier size wrapped an unsigned one.
    const std::vector<uint8_t> big = Words({kPacketMagic, kPacketHeaderSize, 0x7FFFFFFFu});
    ASSERT_EQ(SocketAt(other)->Send(big.data(), 12), 12);
    // Type 2 events name the closed connection under "socket". The row is compared because the
    // first connection's end may have left such an event as well.
    auto gone = [&] {
        for (const auto& event : EventsOfType(2))
            if (event["socket"] == std::to_string(row)) return true;
        return false;
    };
    ASSERT_TRUE(StepUntil(gone));
    // On the server's side the whole row is given back, unlike the client's row above, which stays
    // in place with a closed handle.
    EXPECT_FALSE(Socket_Slot(row)->used);
}

// Sizes beyond the buffer send what the buffer holds, never bytes after it.
TEST_F(SocketFraming, SendsAreClampedToTheBuffer)
{
    const int32_t buffer = BufferOf("four");
    // The buffer holds 4 bytes, so 12 + 4 = 16 go out despite the 100000 asked for.
    EXPECT_EQ(Num("network_send_packet", Args(m_client, buffer, 100000)), 16.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    // The header must carry the clamped size too. If it announced 100000, the receiver would keep
    // waiting for the rest and no event would come.
    EXPECT_EQ(EventsOfType(3)[0]["size"], "4");
}

class SocketDatagrams : public SocketTest {};

TEST_F(SocketDatagrams, FramedDatagramsLoseTheHeaderAndOthersArriveWhole)
{
    // Port 0 lets the system choose, and the chosen port is then read from m_port.
    const int32_t sender = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    const int32_t receiver = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    ASSERT_GE(sender, 0);
    ASSERT_GE(receiver, 0);
    const uint32_t port = SocketAt(receiver)->m_port;
    const int32_t buffer = BufferOf("datagram");

    // 12 header bytes plus 8 of payload give 20; the receiver strips the header and reports 8.
    EXPECT_EQ(Num("network_send_udp", Args(sender, Text("127.0.0.1"), port, buffer, 8)), 20.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    EXPECT_EQ(EventsOfType(3)[0]["size"], "8");
    EXPECT_EQ(EventsOfType(3)[0]["id"], std::to_string(receiver));
    EXPECT_EQ(EventsOfType(3)[0]["ip"], "127.0.0.1");
    EXPECT_EQ(EventsOfType(3)[0]["port"], std::to_string(SocketAt(sender)->m_port));

    // The raw call adds no header, so 5 bytes are sent and 5 reported. The first event stays in
    // the log, hence the wait for two and the index 1 below.
    EXPECT_EQ(Num("network_send_udp_raw", Args(sender, Text("127.0.0.1"), port, buffer, 5)), 5.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3, 2); }));
    EXPECT_EQ(EventsOfType(3)[1]["size"], "5");
}

// An empty datagram delivers nothing and holds up nothing behind it; a
// step's many datagrams, more than one read takes, come in order, each
// with its own sender.
TEST_F(SocketDatagrams, ManyDatagramsAfterAnEmptyOneArriveInOrderWithTheirSenders)
{
    const int32_t first = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    const int32_t second = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    const int32_t receiver = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    const uint32_t port = SocketAt(receiver)->m_port;
    const int32_t buffer = BufferOf(std::string(40, 'd'));
    // A result of 0 here is the number of bytes sent, not a failure.
    EXPECT_EQ(Num("network_send_udp_raw", Args(first, Text("127.0.0.1"), port, buffer, 0)), 0.0);
    constexpr int kCount = 40;
    // Each datagram has its own size, 1 to 40, so the size alone tells its place in the order. The
    // two senders take turns, which shows up a sender's address kept from the datagram before.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(Num("network_send_udp_raw", Args(i % 2 == 0 ? first : second, Text("127.0.0.1"), port, buffer, i + 1)),
                  i + 1.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3, kCount); }, 200));
    const auto events = EventsOfType(3);
    // Exactly 40 events means the empty datagram produced none.
    ASSERT_EQ(events.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(events[i]["size"], std::to_string(i + 1));
        EXPECT_EQ(events[i]["port"], std::to_string(SocketAt(i % 2 == 0 ? first : second)->m_port)) << i;
    }
}

// A plain datagram socket bound to the address (port 0: any); its port.
Peer DatagramPeer(const char* address, uint16_t port, uint16_t* bound)
{
    // The Peer owns the handle from here on, so the early return on a failed bind closes it.
    Peer peer(socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    if (bind(peer.Handle(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return Peer(-1);
    socklen_t length = sizeof at;
    // With port 0 the number is known only after bind, so it is read back from the socket.
    getsockname(peer.Handle(), reinterpret_cast<sockaddr*>(&at), &length);
    *bound = ntohs(at.sin_port);
    return peer;
}

// One socket naming another host or port from one send to the next: each
// datagram reaches the host and port its own call names.
TEST_F(SocketDatagrams, EachSendGoesWhereItsCallNames)
{
    uint16_t port = 0;
    uint16_t other = 0;
    uint16_t same = 0;
    const Peer first = DatagramPeer("127.0.0.1", 0, &port);
    // This needs the port that the line above filled in. Sharing the port while differing in host
    // means only the host can tell the first two peers apart; the third shares the first one's
    // host and differs in port.
    const Peer second = DatagramPeer("127.0.0.2", port, &same);
    const Peer third = DatagramPeer("127.0.0.1", 0, &other);
    ASSERT_GE(first.Handle(), 0);
    ASSERT_GE(second.Handle(), 0);
    ASSERT_GE(third.Handle(), 0);
    const int32_t sender = static_cast<int32_t>(Num("network_create_socket", Args(1)));
    const int32_t buffer = BufferOf("abcdefgh");
    struct Case {
        const char* host;
        uint16_t port;
        const Peer* to;
    };
    // Neighbouring cases change the host, the port or both, so a destination remembered from the
    // last send would be caught. The name that fails sits between two sends to the second peer,
    // which must work again afterwards.
    const Case cases[] = {
        {"127.0.0.1", port, &first},  {"127.0.0.2", port, &second}, {"localhost", port, &first},
        {"127.0.0.2", port, &second}, {"127.0.0.1", other, &third}, {"no-such-host.invalid", port, nullptr},
        {"127.0.0.2", port, &second},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const double sent = Num("network_send_udp_raw", Args(sender, Text(c.host), c.port, buffer, i + 1));
        // No peer marks the case that has to fail, so there is nothing to receive.
        if (c.to == nullptr) {
            EXPECT_LT(sent, 0.0) << c.host;
            continue;
        }
        EXPECT_EQ(sent, i + 1.0) << c.host;
        // The length differs per case, for example "abc" for the third, so a datagram meant for
        // another case does not match.
        EXPECT_EQ(c.to->Receive(i + 1), std::string("abcdefgh", i + 1)) << c.host << ":" << c.port;
    }
    // Every expected datagram has been read by now, so each queue must be empty. MSG_DONTWAIT
    // makes recv return a negative value at once instead of blocking.
    for (const Peer* peer : {&first, &second, &third}) {
        char byte = 0;
        EXPECT_LT(recv(peer->Handle(), &byte, 1, MSG_DONTWAIT), 0) << "a datagram went astray";
    }
}

// A host that does not resolve is a failure, never "sent".
TEST_F(SocketDatagrams, AnUnknownHostGivesANegativeResult)
{
    const int32_t sender = static_cast<int32_t>(Num("network_create_socket", Args(1)));
    const int32_t buffer = BufferOf("x");
    // The .invalid ending is reserved and does not resolve. The built-in and the socket's own
    // method below are both checked, so neither layer may turn the failure into a byte count.
    EXPECT_LT(Num("network_send_udp", Args(sender, Text("no-such-host.invalid"), 9, buffer, 1)), 0.0);
    const uint8_t byte = 'x';
    EXPECT_LT(SocketAt(sender)->SendDatagram("no-such-host.invalid", 9, &byte, 1, false), 0);
}

class SocketConnect : public SocketTest {};

// A port bound (and held for the test) that nobody listens on.
uint16_t ClosedPort(Peer* holder)
{
    *holder = Peer(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding without listen makes the system refuse connections, and keeping the socket open
    // stops anyone else from taking the port.
    EXPECT_EQ(bind(holder->Handle(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(holder->Handle(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

TEST_F(SocketConnect, ConnectingToAClosedPortFails)
{
    Peer holder;
    const uint16_t port = ClosedPort(&holder);
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    // The asynchronous call returns the socket's id, not an outcome. The outcome comes as a type 4
    // event, and only after a step, as the next check shows.
    EXPECT_EQ(Num("network_connect_async", Args(client, Text("127.0.0.1"), port)), client);
    EXPECT_TRUE(EventsOfType(4).empty());
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(4); }));
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "0");
    EXPECT_EQ(EventsOfType(4)[0]["socket"], std::to_string(client));

    // Blocking: a negative result at once, and the reason on the console.
    const auto other = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    EXPECT_LT(Num("network_connect", Args(other, Text("127.0.0.1"), port)), 0.0);
    EXPECT_NE(m_console.text.find("Connection to 127.0.0.1 failed"), std::string::npos);
    // The blocking call reports through its result alone, so the count stays at the one event from
    // the asynchronous connect.
    EXPECT_EQ(EventsOfType(4).size(), 1u);

    // No route leads to a multicast address: the connect fails at once, with
    // its own result and the reason on the console.
    const auto third = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    EXPECT_EQ(Num("network_connect_raw", Args(third, Text("224.0.0.1"), 9)), -1.0);
    EXPECT_NE(m_console.text.find("Socket(" + std::to_string(third) + "): Connection to 224.0.0.1 failed ("),
              std::string::npos)
        << m_console.text;
}

TEST_F(SocketConnect, AsyncConnectWithHandshakeSucceedsInALaterStep)
{
    const int32_t server = Server(false);
    const int32_t client = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    EXPECT_EQ(Num("network_connect_async", Args(client, Text("localhost"), ServerPort(server))), client);
    // Client and server advance in the same steps, and the test fixes no order between the two
    // events, so it waits for both.
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(4) && HasEventOfType(1); }));
    EXPECT_EQ(EventsOfType(4)[0]["succeeded"], "1");
    EXPECT_EQ(EventsOfType(1)[0]["id"], std::to_string(server));
}

TEST_F(SocketConnect, ConnectBuiltinChecks)
{
    EXPECT_EQ(ErrorOf("network_connect", Args(-1, Text("127.0.0.1"), 1)), "Illegal socket index");
    // Row 7 is a legal index with no socket behind it, which gives 0 and no error, unlike -1
    // above.
    EXPECT_EQ(Num("network_connect", Args(7, Text("127.0.0.1"), 1)), 0.0);  // a free row: nothing
    // A live wallpaper is told so before anything about the call is checked.
    g_RunnerOptions.wallpaper = true;
    // The call also has a bad index and lacks the port, so getting this message proves the
    // wallpaper check comes first.
    EXPECT_EQ(ErrorOf("network_connect", Args(-1, Text("127.0.0.1"))),
              "Error :: network_connect invalid in a Live Wallpaper\n");
    // The option is global and would make the later calls here, and other tests in the process,
    // fail the same way.
    g_RunnerOptions.wallpaper = false;
    EXPECT_EQ(ErrorOf("network_set_config", Args(99, 0)), "network_set_config : unknown parameter");
    EXPECT_EQ(Num("network_set_config", Args(0, 1234)), 0.0);
    EXPECT_EQ(g_NetworkConnectTimeoutMs, 1234);
    const int32_t client = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    const int32_t buffer = BufferOf("x");
    // The value 3 sets two flag bits at once, 1 and 2, which the call refuses as a contradiction.
    EXPECT_EQ(ErrorOf("network_send_raw", Args(client, buffer, 1, 3)),
              "network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    // Registered with the four arguments it reads.
    int32_t row = -1;
    ASSERT_TRUE(Builtin_Find("network_send_broadcast", &row));
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    Builtin_GetInfo(row, &name, &routine, &count);
    EXPECT_EQ(count, 4);
    // A name that does not resolve gives an empty text, not an error.
    qwl::Value resolved = Call("network_resolve", Args(Text("no-such-host.invalid")));
    EXPECT_EQ(test_support::ValueText(resolved.get()), "");
}

}  // namespace socket_test
