// The socket table and the platform layer under it: row allocation and
// freeing, address choice and texts, and the error texts.
#include <cerrno>

#include "platform/net/os_socket.h"
#include "tests/net/socket_test_support.h"

namespace socket_test {

using SocketTable = SocketTest;

// Rows are handed out lowest first, so an empty table gives 0, 1, 2 and so on until it is full.
TEST_F(SocketTable, AllRowsTakenGivesMinusOneAndBadIdsChangeNothing)
{
    for (int32_t i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(Socket_AllocSlot(), i);
    EXPECT_EQ(Socket_AllocSlot(), -1);

    FreeSocket(1024);
    // The whole console text is compared, so running out of rows above must have printed nothing.
    EXPECT_EQ(m_console.text, "FreeSocket: Specified socket 1024 invalid\n");
    FreeSocket(5);
    FreeSocket(5);  // a free row: nothing
    // Row 5 is the only free one, so it must come back. The -1 after it shows that freeing it
    // twice did not release a second row.
    EXPECT_EQ(Socket_AllocSlot(), 5);
    EXPECT_EQ(Socket_AllocSlot(), -1);
}

TEST_F(SocketTable, FreeingAServerFreesItsConnections)
{
    // A raw server reports connections without the handshake, which the plain peers below do not
    // perform.
    const int32_t server = Server(true);
    ASSERT_GE(server, 0);
    // connect returns once the system has queued the connection, before the server has taken it,
    // so no step is needed in between.
    Peer first = Peer::ConnectTo(ServerPort(server));
    Peer second = Peer::ConnectTo(ServerPort(server));
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1, 2); }));
    const int32_t rowA = std::stoi(EventsOfType(1)[0]["socket"]);
    const int32_t rowB = std::stoi(EventsOfType(1)[1]["socket"]);
    EXPECT_TRUE(Socket_Slot(rowA)->used && Socket_Slot(rowA)->serverClient);

    // Only the server's row is named; the rows of its accepted connections have to go with it.
    FreeSocket(server);
    EXPECT_FALSE(Socket_Slot(server)->used);
    EXPECT_FALSE(Socket_Slot(rowA)->used);
    EXPECT_FALSE(Socket_Slot(rowB)->used);
    // A cleared row alone would not prove the connection ended, so the peers check that their own
    // end sees the close.
    EXPECT_TRUE(first.SeesClose());
    EXPECT_TRUE(second.SeesClose());
}

sockaddr_in6 Six(const char* text, uint32_t scope = 0)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &address.sin6_addr);
    address.sin6_scope_id = scope;
    return address;
}

std::string TextOf(const sockaddr_in6& address)
{
    // 64 bytes leave room for the longest IPv6 text, a "%" and the scope number.
    char text[64];
    OsSocket_AddressToText(reinterpret_cast<const sockaddr*>(&address), text, sizeof text);
    return text;
}

TEST(SocketAddress, TextsOfTheAddressKinds)
{
    // An IPv4 address mapped into IPv6 is written in plain dotted form, without the ::ffff:
    // prefix.
    EXPECT_EQ(TextOf(Six("::ffff:10.1.2.3")), "10.1.2.3");
    EXPECT_EQ(TextOf(Six("2001:db8::5")), "2001:db8::5");
    EXPECT_EQ(TextOf(Six("fe80::1", 7)), "fe80::1%7");
    // The first ten bits decide: 0xfebf & 0xffc0 is 0xfe80, so the scope is appended here too.
    EXPECT_EQ(TextOf(Six("febf::2", 3)), "febf::2%3");  // still fe80::/10
    sockaddr_in four{};
    four.sin_family = AF_INET;
    inet_pton(AF_INET, "192.168.0.9", &four.sin_addr);
    char text[64];
    EXPECT_TRUE(OsSocket_AddressToText(reinterpret_cast<const sockaddr*>(&four), text, sizeof text));
    EXPECT_STREQ(text, "192.168.0.9");
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_FALSE(OsSocket_AddressToText(&other, text, sizeof text));
    // The array still held the IPv4 text from the call before, so this shows that a failure clears
    // it.
    EXPECT_STREQ(text, "");
}

TEST(SocketAddress, LocalhostIsTheMappedIPv4LoopbackAndIPv4IsPreferred)
{
    sockaddr_in6 address{};
    // Starting at -1 makes the 0 below proof that the call wrote the code.
    int code = -1;
    ASSERT_TRUE(OsSocket_Resolve("localhost", &address, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&address.sin6_addr));
    EXPECT_EQ(TextOf(address), "127.0.0.1");

    // A host with both kinds: native IPv6 first, then IPv4; IPv4 wins.
    sockaddr_in6 native = Six("2001:db8::1");
    sockaddr_in four{};
    four.sin_family = AF_INET;
    inet_pton(AF_INET, "198.51.100.4", &four.sin_addr);
    addrinfo second{};
    second.ai_family = AF_INET;
    second.ai_addrlen = sizeof four;
    second.ai_addr = reinterpret_cast<sockaddr*>(&four);
    addrinfo first{};
    first.ai_family = AF_INET6;
    first.ai_addrlen = sizeof native;
    first.ai_addr = reinterpret_cast<sockaddr*>(&native);
    // The list is built by hand from locals, so nothing has to be freed. The IPv6 entry comes
    // first to show that the choice does not simply take the head.
    first.ai_next = &second;
    ASSERT_TRUE(OsSocket_ChooseAddress(&first, &address));
    EXPECT_EQ(TextOf(address), "198.51.100.4");
    // Cutting the link leaves IPv6 as the only entry, which is then accepted.
    first.ai_next = nullptr;
    ASSERT_TRUE(OsSocket_ChooseAddress(&first, &address));
    EXPECT_EQ(TextOf(address), "2001:db8::1");
    EXPECT_FALSE(OsSocket_ChooseAddress(nullptr, &address));
}

TEST(SocketErrors, ErrnoGivesTheCodeAndItsText)
{
    struct Case {
        int error;
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {ECONNREFUSED, 10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {EAGAIN, 10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {EINPROGRESS, 10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
        {ETIMEDOUT, 10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {EMFILE, 10024, "Error (WSAEMFILE): too many open files\n"},
        {EPROTONOSUPPORT, 10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {ECONNRESET, 10054, nullptr},  // a code without a text writes nothing
    };
    // Each row is checked in two stages, errno to code and code to text, so a failure shows which
    // of the two is off.
    for (const Case& c : cases) {
        EXPECT_EQ(OsSocket_CodeFromErrno(c.error), c.code) << c.error;
        const char* text = OsSocket_ErrorText(c.code);
        // EXPECT_STREQ treats two null pointers as equal but null and "" as different, so
        // ECONNRESET must give null and not an empty text.
        EXPECT_STREQ(text, c.text) << c.error;
    }
}

}  // namespace socket_test
