// Broadcast and multicast, run only inside a network namespace of their own
// that holds nothing but loopback, so that nothing reaches a real network.
// The test starts its own program again inside the namespace; where the
// namespace cannot be made it is skipped.
#include <net/if.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/net/socket_test_support.h"

namespace socket_test {

namespace {

constexpr const char* kInsideVariable = "CORVELLAN_NET_NAMESPACE_MARK";

// Loopback up, able to carry broadcast and multicast, with a link-local address.
constexpr const char* kSetUp =
    "ip link set lo up && ip link set lo multicast on && ip -6 addr add fe80::1/64 dev lo && "
    "ip route add broadcast 255.255.255.255 dev lo table local && ip -6 route add ff02::/16 dev lo table local";

std::string ProgramPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

class NetworkNamespace : public SocketTest {
protected:
    // Runs this test again inside a new namespace; false (skip) when none can be made.
    bool RunInside(const char* testName, std::string* why)
    {
        const std::string probe = std::string("unshare -rn sh -c '") + kSetUp + "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) {
            *why = "no loopback-only network namespace here";
            return false;
        }
        const char* folder = std::getenv("TEST_TMPDIR");
        const std::string mark = std::string(folder != nullptr ? folder : "/tmp/") + "net_namespace_" +
                                 std::to_string(getpid()) + ".mark";
        std::remove(mark.c_str());
        const std::string command = std::string("unshare -rn sh -c '") + kSetUp +
                                    " && unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX && " + kInsideVariable + "=" +
                                    mark + " exec \"$0\" --gtest_filter=NetworkNamespace." + testName + "' '" +
                                    ProgramPath() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream ran(mark);
        EXPECT_TRUE(ran.good()) << "the test did not run inside the namespace";
        std::remove(mark.c_str());
        return true;
    }
    static void MarkRan()
    {
        std::ofstream(std::getenv(kInsideVariable)) << "ran\n";
    }
};

TEST_F(NetworkNamespace, BroadcastReachesLoopbackAndMulticastJoinsLinkLocalInterfaces)
{
    if (std::getenv(kInsideVariable) == nullptr) {
        std::string why;
        if (!RunInside("BroadcastReachesLoopbackAndMulticastJoinsLinkLocalInterfaces", &why)) GTEST_SKIP() << why;
        return;
    }
    const auto receiver = static_cast<int32_t>(Num("network_create_socket_ext", Args(1, 0)));
    const auto sender = static_cast<int32_t>(Num("network_create_socket", Args(1)));
    const uint32_t port = SocketAt(receiver)->m_port;
    const int32_t buffer = BufferOf("all of you");

    EXPECT_EQ(Num("network_send_broadcast", Args(sender, port, buffer, 10)), 10.0) << m_console.text;
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); }));
    EXPECT_EQ(EventsOfType(3)[0]["id"], std::to_string(receiver));
    EXPECT_EQ(EventsOfType(3)[0]["size"], "10");

    // Loopback is the one interface with a link-local address.
    const uint32_t loopback = if_nametoindex("lo");
    EXPECT_EQ(Socket_LinkLocalInterfaces(), std::vector<uint32_t>{loopback});
    Num("network_set_config", Args(6, receiver));
    EXPECT_EQ(SocketAt(receiver)->m_joinedGroups, std::vector<uint32_t>{loopback}) << m_console.text;
    Num("network_set_config", Args(6, sender));
    EXPECT_EQ(Num("network_send_broadcast", Args(sender, port, buffer, 10)), 10.0) << m_console.text;
    Num("network_set_config", Args(7, receiver));
    EXPECT_TRUE(SocketAt(receiver)->m_joinedGroups.empty());

    // Loopback loses its link-local address: the change is noticed and the
    // sockets with multicast on leave the group there.
    ASSERT_FALSE(SocketAt(sender)->m_joinedGroups.empty());
    ASSERT_EQ(std::system("ip -6 addr del fe80::1/64 dev lo"), 0);
    EXPECT_TRUE(StepUntil([&] { return Socket_LinkLocalInterfaces().empty(); }));
    EXPECT_TRUE(SocketAt(sender)->m_joinedGroups.empty());

    // Stream sockets cannot broadcast.
    const auto stream = static_cast<int32_t>(Num("network_create_socket", Args(0)));
    EXPECT_EQ(Num("network_send_broadcast", Args(stream, port, buffer, 10)), -1.0);
    EXPECT_NE(m_console.text.find("network_send_broadcast - can only send broadcast on UDP sockets\n"),
              std::string::npos);
    if (!HasFailure()) MarkRan();
}

}  // namespace socket_test
