// Reliable datagrams between two of our own UDP sockets on 127.0.0.1, with
// a clock the test moves and a loss filter that drops chosen datagrams.
#include <netinet/udp.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/core/checksums.h"
#include "runner/net/net_bytes.h"
#include "runner/net/rely.h"
#include "tests/net/socket_test_support.h"

namespace socket_test {

namespace {

// Which outgoing reliable datagrams the filter loses: the first `lose` data
// datagrams (kind 1); it keeps a copy of the last one lost.
int g_LoseData = 0;
std::vector<uint8_t> g_LastLost;

bool LoseChosen(const uint8_t* datagram, int32_t size)
{
    if (datagram[4] != RELY_KIND_RELIABLE || g_LoseData == 0) return true;
    --g_LoseData;
    g_LastLost.assign(datagram, datagram + size);
    return false;
}

std::vector<uint8_t> Datagram(uint8_t kind, uint32_t sequence, const std::string& payload)
{
    std::vector<uint8_t> bytes(12, 0);
    bytes[4] = kind;
    Net_WriteU32(bytes.data() + 8, sequence);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    Net_WriteU32(bytes.data(), CRC32_Buffer(bytes.data() + 4, static_cast<int64_t>(bytes.size()) - 4));
    return bytes;
}

}  // namespace

class Rely : public SocketTest {
protected:
    Rely()
    {
        g_NetworkClock = FakeClock;
        g_RelyLossFilter = LoseChosen;
        g_LoseData = 0;
        sender = UdpSocket();
        receiver = UdpSocket();
        // Reading a datagram sets a socket's port to the sender's: keep the bound one.
        receiverPort = SocketAt(receiver)->m_port;
    }
    ~Rely() override { g_RelyLossFilter = nullptr; }

    int32_t UdpSocket()
    {
        const auto id = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
        EXPECT_EQ(Num("network_set_config", Args(2, id)), 0.0);
        EXPECT_TRUE(SocketAt(id)->m_reliable);
        return id;
    }
    double SendReliable(const std::string& payload)
    {
        return Num("network_send_udp",
                   Args(sender, Text("127.0.0.1"), receiverPort, BufferOf(payload), payload.size()));
    }
    size_t DataEventsAt(int32_t id) const
    {
        size_t count = 0;
        for (const auto& event : EventsOfType(3)) count += event["id"] == std::to_string(id) ? 1 : 0;
        return count;
    }
    // Steps a few times without moving the clock.
    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            Step();
            poll(nullptr, 0, 1);
        }
    }

    int32_t sender = -1;
    int32_t receiver = -1;
    uint32_t receiverPort = 0;
};

TEST_F(Rely, ALostDatagramArrivesOnceWithTheResendAndTheLateCopyIsDropped)
{
    g_LoseData = 1;
    // The payload size, though the first send never arrives.
    EXPECT_EQ(SendReliable("once only"), 9.0) << m_console.text;
    Settle();
    EXPECT_EQ(DataEventsAt(receiver), 0u);

    g_FakeNow += kRelyResendIntervalUS - 100000;
    Settle();
    EXPECT_EQ(DataEventsAt(receiver), 0u) << "resent before 3 seconds";

    g_FakeNow += 200000;
    ASSERT_TRUE(StepUntil([&] { return DataEventsAt(receiver) == 1; })) << m_console.text;
    EXPECT_EQ(EventsOfType(3)[0]["size"], "9");

    // The copy the network held back arrives late, from the sender's own port.
    ovSocket* from = SocketAt(sender);
    ASSERT_GT(from->SendDatagram("127.0.0.1", receiverPort, g_LastLost.data(),
                                 static_cast<int32_t>(g_LastLost.size()), false),
              0);
    ASSERT_TRUE(StepUntil([&] { return m_console.text.find("Already received packet") != std::string::npos; }, 300))
        << m_console.text;
    Settle();
    EXPECT_EQ(DataEventsAt(receiver), 1u);

    // The receiver's acknowledgement (within a second) empties the sender's queue.
    g_FakeNow += kRelyAckIntervalUS + 1;
    // Only the list itself stays queued, until the sender acknowledges it.
    EXPECT_TRUE(StepUntil([&] { return Rely_PendingResends() == 1; })) << Rely_PendingResends();
}

TEST_F(Rely, AFullRingOfUnacknowledgedNumbersIsAcknowledgedAtOnce)
{
    // 253 waiting numbers wait for the timer; the 254th sends the list at once.
    struct Case {
        int count;
        int pendingAfter;  // the sender's datagrams, and the receiver's list when sent
    };
    for (const Case& c : {Case{253, 253}, Case{254, 1}}) {
        SCOPED_TRACE(c.count);
        Rely_Reset();
        const size_t before = DataEventsAt(receiver);
        for (int i = 0; i < c.count; ++i) ASSERT_EQ(SendReliable("n" + std::to_string(i % 10)), 2.0);
        ASSERT_TRUE(StepUntil([&] { return DataEventsAt(receiver) == before + static_cast<size_t>(c.count); }))
            << DataEventsAt(receiver);
        Settle();
        EXPECT_EQ(Rely_PendingResends(), c.pendingAfter);
    }
}

TEST_F(Rely, DamagedShortAndUnknownDatagramsAreDroppedWithTheirMessages)
{
    std::vector<uint8_t> flipped = Datagram(RELY_KIND_RELIABLE, 7, "payload");
    flipped[14] ^= 0x10;
    std::vector<uint8_t> unknown = Datagram(5, 8, "x");
    std::vector<uint8_t> shortData = Datagram(RELY_KIND_RELIABLE, 9, "");
    shortData.resize(11);
    const std::vector<uint8_t> tiny = {1, 2, 3, 4, 0, 0, 0};
    // An unknown kind has no sequence number to be short of.
    std::vector<uint8_t> unknownShort = {0, 0, 0, 0, 5, 0, 0, 0, 'x'};
    Net_WriteU32(unknownShort.data(), CRC32_Buffer(unknownShort.data() + 4, 5));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"bit flipped", flipped, "RELY: crc on incoming packet from 127.0.0.1:4000 does not match, discarding!\n"},
        {"unknown kind", unknown, "RELY: malformed packet from 127.0.0.1:4000 (unknown type).  discarding!\n"},
        {"unknown kind under 12 bytes", unknownShort,
         "RELY: malformed packet from 127.0.0.1:4000 (unknown type).  discarding!\n"},
        {"sequenced kind under 12 bytes", shortData, "RELY: short packet (11 bytes) from 127.0.0.1:4000"},
        {"under 8 bytes", tiny, "RELY: short packet (7 bytes) from 127.0.0.1:4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_console.text.clear();
        int32_t size = -1;
        EXPECT_EQ(Rely_Unpack(receiver, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), "127.0.0.1", 4000,
                              &size),
                  nullptr);
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
    }

    // Unsequenced data passes with its payload from offset 8.
    const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> bytes = {0, 0, 0, 0, RELY_KIND_UNRELIABLE, 0, 0, 0, 'h', 'i'};
        Net_WriteU32(bytes.data(), CRC32_Buffer(bytes.data() + 4, 6));
        return bytes;
    }();
    int32_t size = 0;
    const uint8_t* payload = Rely_Unpack(receiver, plain.data(), 10, "127.0.0.1", 4000, &size);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), static_cast<size_t>(size)), "hi");
}

namespace {

// A plain UDP socket on 127.0.0.1 and its port.
Peer BoundPeer(uint16_t* port)
{
    Peer peer(socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(peer.Handle(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(peer.Handle(), reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return peer;
}

// The payloads of the reliable datagrams at a peer, in order: those waiting,
// and while fewer than `expected` came, those that come within a second (the
// system may hand a datagram over a moment after its send returned).
std::vector<std::string> Arrived(const Peer& peer, size_t expected = 0)
{
    std::vector<std::string> arrived;
    static uint8_t bytes[4096];
    for (int waits = 0; waits < 100;) {
        const ssize_t got = recv(peer.Handle(), bytes, sizeof bytes, MSG_DONTWAIT);
        if (got >= kRelyHeaderSize) {
            EXPECT_EQ(bytes[4], RELY_KIND_RELIABLE);
            arrived.emplace_back(reinterpret_cast<const char*>(bytes) + kRelyHeaderSize, got - kRelyHeaderSize);
            continue;
        }
        if (arrived.size() >= expected) break;
        pollfd ready{peer.Handle(), POLLIN, 0};
        poll(&ready, 1, 10);
        ++waits;
    }
    return arrived;
}

}  // namespace

// Every reliable datagram leaves in its own send: it waits at its peer when
// the call returns, with no step between, whatever lengths and peers a
// burst mixes; and it stays queued until acknowledged.
TEST_F(Rely, EachDatagramIsAtItsPeerWhenItsSendReturns)
{
    uint16_t portA = 0, portB = 0;
    Peer a = BoundPeer(&portA);
    Peer b = BoundPeer(&portB);
    const std::pair<uint16_t, std::string> sends[] = {
        {portA, "one"},   {portA, "two"},   {portB, "b-one"}, {portA, std::string(2000, 'L')},
        {portA, "three"}, {portB, "b-two"}, {portA, "4"},
    };
    int sent = 0;
    for (const auto& [port, payload] : sends) {
        SCOPED_TRACE(payload.substr(0, 8));
        EXPECT_EQ(Num("network_send_udp", Args(sender, Text("127.0.0.1"), port, BufferOf(payload), payload.size())),
                  static_cast<double>(payload.size()));
        EXPECT_EQ(Arrived(port == portA ? a : b, 1), std::vector<std::string>{payload});
        EXPECT_EQ(Arrived(port == portA ? b : a), std::vector<std::string>{});
        EXPECT_EQ(Rely_PendingResends(), ++sent);
    }
}

// The system refuses a datagram too large for it: that send answers with the
// refusal, the sends around it with their own sizes. The refused one is
// queued like any, and its failed resend drops it without a word while the
// others go again (to a peer that never acknowledges).
TEST_F(Rely, ADatagramTheSystemRefusesFailsItsOwnSend)
{
    uint16_t port = 0;
    Peer peer = BoundPeer(&port);
    const auto send = [&](const std::string& payload) {
        return Num("network_send_udp", Args(sender, Text("127.0.0.1"), port, BufferOf(payload), payload.size()));
    };
    EXPECT_EQ(send("first"), 5.0);
    EXPECT_EQ(send(std::string(70000, 'x')), -2.0);
    EXPECT_EQ(send("next"), 4.0);
    EXPECT_EQ(Arrived(peer, 2), (std::vector<std::string>{"first", "next"}));
    EXPECT_EQ(Rely_PendingResends(), 3);

    const std::string before = m_console.text;
    g_FakeNow += kRelyResendIntervalUS + 1;
    Step();
    EXPECT_EQ(Rely_PendingResends(), 2);
    EXPECT_EQ(Arrived(peer, 2), (std::vector<std::string>{"first", "next"}));
    EXPECT_EQ(m_console.text, before);
}

// A datagram the system refuses with an error it names (port 0): the send
// and its resend each write the system's text, the failed resend drops the
// entry, and the reliable layer writes nothing of its own.
TEST_F(Rely, AResendTheSystemRefusesWritesOnlyTheSystemsText)
{
    const std::string before = m_console.text;
    const std::string refused = "Error (WSAEINVAL): invalid argument\n";
    EXPECT_EQ(Num("network_send_udp", Args(sender, Text("127.0.0.1"), 0, BufferOf("nowhere"), 7)), -2.0);
    EXPECT_EQ(m_console.text, before + refused);
    EXPECT_EQ(Rely_PendingResends(), 1);

    g_FakeNow += kRelyResendIntervalUS + 1;
    Step();
    EXPECT_EQ(Rely_PendingResends(), 0);
    EXPECT_EQ(m_console.text, before + refused + refused);
}

// A sender that lets the system cut a run of equal datagrams (segmentation
// offload) reaches our socket as one buffer: it still gives one data event a
// datagram, each of its own size, in sending order.
TEST_F(Rely, ARunCutBySegmentationOffloadArrivesAsItsDatagrams)
{
    Step();  // the receiver has read once, so the system may hand it runs whole
    uint16_t port = 0;
    Peer peer = BoundPeer(&port);
    std::vector<uint8_t> run;
    std::vector<std::string> sizes;
    for (int i = 0; i < 40; ++i) {
        const std::vector<uint8_t> datagram = Datagram(RELY_KIND_RELIABLE, 100 + i, "p" + std::to_string(100 + i));
        run.insert(run.end(), datagram.begin(), datagram.end());
        sizes.push_back("4");
    }
    const std::vector<uint8_t> last = Datagram(RELY_KIND_RELIABLE, 200, "end");
    run.insert(run.end(), last.begin(), last.end());
    sizes.push_back("3");

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(receiverPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    iovec bytes{run.data(), run.size()};
    union {
        cmsghdr header;
        char space[CMSG_SPACE(sizeof(uint16_t))];
    } control{};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control.space;
    message.msg_controllen = sizeof control.space;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_UDP;
    header->cmsg_type = UDP_SEGMENT;
    header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    const uint16_t segment = kRelyHeaderSize + 4;
    std::memcpy(CMSG_DATA(header), &segment, sizeof segment);
    if (sendmsg(peer.Handle(), &message, 0) != static_cast<ssize_t>(run.size()))
        GTEST_SKIP() << "this system does not cut datagrams for the sender (" << std::strerror(errno) << ")";

    ASSERT_TRUE(StepUntil([&] { return DataEventsAt(receiver) == sizes.size(); })) << DataEventsAt(receiver);
    std::vector<std::string> arrived;
    for (const auto& event : EventsOfType(3)) arrived.push_back(event["size"]);
    EXPECT_EQ(arrived, sizes);
    EXPECT_EQ(m_console.text.find("RELY:"), std::string::npos) << m_console.text;
}

TEST_F(Rely, AFreedSocketTakesItsQueuedResendsWithIt)
{
    g_LoseData = 1;
    ASSERT_EQ(SendReliable("gone"), 4.0);
    EXPECT_EQ(Rely_PendingResends(), 1);
    Call("network_destroy", Args(sender));
    EXPECT_EQ(Rely_PendingResends(), 0);
    // A server row cannot take reliable datagrams.
    const int32_t server = static_cast<int32_t>(Num("network_create_server", Args(1, 0, 4)));
    EXPECT_NE(ErrorOf("network_set_config", Args(2, server)).find("unable to enable reliable UDP on a server"),
              std::string::npos);
}

}  // namespace socket_test
