// The runner's WebSocket server and client against an independent peer
// (Python's WebSocket library, tests/net/peers/ws_peer.py), driven through
// the network built-ins as game code calls them: echoes both ways at the
// frame-length edges, the close handshake from either side, a burst of
// clients beyond the listening queue, and wss with a trusted and an
// untrusted certificate.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/net/tls_client.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "tests/net/socket_test_support.h"
#include "tests/support/peer_process.h"
#include "tests/support/scratch_folder.h"

namespace socket_test {

namespace websocket_peer_test {

using peer_process::PeerProcess;

// The peers' scripts lie in the source tree.
std::string PeerScript(const char* name) { return std::string(CORVELLAN_NET_PEERS) + name; }

// The message lengths where a frame's length field changes form, and a big one.
const std::vector<int32_t> kSizes = {0, 125, 126, 65536, 1 << 20};

// What the peer sends and expects back (the same rule as ws_peer.py).
std::vector<uint8_t> Payload(int32_t size, bool text)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] =
            text ? static_cast<uint8_t>('a' + (i * 7) % 26) : static_cast<uint8_t>((i * 31 + 7) % 256);
    return bytes;
}

// A data event as game code reads it: its socket, message type and bytes.
struct Received {
    int32_t socket;
    int32_t messageType;
    std::vector<uint8_t> bytes;
};
std::vector<Received> g_received;
void (*g_nextHook)(CRoom*, int32_t, int32_t) = nullptr;

// Reads each data event's buffer while the event runs, as game code would;
// the buffer goes with the event.
void RecordData(CRoom* room, int32_t kind, int32_t subtype)
{
    if (g_nextHook != nullptr) g_nextHook(room, kind, subtype);
    if (subtype != 68) return;
    const CDS_Map* map = DsMap_Get(g_AsyncEventCurrentMap);
    if (map == nullptr) return;
    std::map<std::string, const RValue*> values;
    map->ForEach([&](const DsMapEntry& entry) { values[test_support::ValueText(&entry.key)] = &entry.value; });
    if (values.count("type") == 0 || RValue_ToReal(values["type"]) != 3.0 || values.count("buffer") == 0) return;
    Received received{
        static_cast<int32_t>(RValue_ToReal(values["id"])),
        values.count("message_type") != 0 ? static_cast<int32_t>(RValue_ToReal(values["message_type"])) : 0,
        {}};
    if (const IBuffer* buffer = Buffer_Get(RValue_RefIndex(values["buffer"])); buffer != nullptr) {
        const auto size = static_cast<size_t>(RValue_ToReal(values["size"]));
        received.bytes.assign(buffer->Data(), buffer->Data() + size);
    }
    g_received.push_back(std::move(received));
}

// The number after "name=" in a peer's line; -1 when it has none.
double Field(const std::string& line, const std::string& name)
{
    const size_t at = line.find(name + "=");
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + name.size() + 1);
}

}  // namespace websocket_peer_test

using namespace websocket_peer_test;

class WebSocketPeers : public SocketTest {
protected:
    void SetUp() override
    {
        static const std::string python = peer_process::PythonWith("websockets");
        if (python.empty())
            GTEST_SKIP() << "no Python with the websockets module (Debian: python3-websockets; tools/install-deps.sh "
                            "installs it): the WebSocket interop tests are skipped";
        m_python = python;
        g_received.clear();
        g_nextHook = g_LayerElementHooks.performRoomEvent;
        g_LayerElementHooks.performRoomEvent = RecordData;
        m_hooked = true;
    }
    void TearDown() override
    {
        if (m_hooked) g_LayerElementHooks.performRoomEvent = g_nextHook;
        g_received.clear();
        TlsClient_ResetTrust();
    }

    std::vector<std::string> Peer(std::initializer_list<std::string> arguments) const
    {
        std::vector<std::string> command = {m_python, PeerScript("ws_peer.py")};
        command.insert(command.end(), arguments);
        return command;
    }
    // The port a peer server printed; 0 when it printed none.
    int PeerPort(PeerProcess& peer)
    {
        std::string line;
        return peer.WaitFor("port ", &line, 10) ? std::atoi(line.c_str() + 5) : 0;
    }
    // Sends the bytes from a buffer of their own, as text or binary.
    double SendRaw(int32_t socket, const std::vector<uint8_t>& bytes, bool text)
    {
        const int32_t buffer = Buffer_Create(std::max<int32_t>(static_cast<int32_t>(bytes.size()), 1), BUFFER_FIXED, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(buffer)->Data(), bytes.data(), bytes.size());
        const double sent =
            Num("network_send_raw", Args(socket, buffer, static_cast<int32_t>(bytes.size()), text ? 2 : 1));
        Buffer_Free(buffer);
        return sent;
    }
    // One step; what arrived since the last one is sent back as it came.
    void StepAndEcho()
    {
        Step();
        for (; m_echoed < g_received.size(); ++m_echoed) {
            const Received& received = g_received[m_echoed];
            SendRaw(received.socket, received.bytes, received.messageType == 2);
        }
    }
    bool WithinASecond(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            Step();
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        return false;
    }
    std::string Url(int port, const char* scheme = "ws", const char* host = "127.0.0.1")
    {
        return std::string(scheme) + "://" + host + ":" + std::to_string(port) + "/";
    }
    int32_t RawServer(int32_t maxClients = 10)
    {
        return static_cast<int32_t>(Num("network_create_server_raw", Args(6, 0, maxClients)));
    }
    int32_t RawClient(const std::string& url, uint32_t kind = 6)
    {
        const auto client = static_cast<int32_t>(Num("network_create_socket", Args(kind)));
        EXPECT_EQ(Num("network_connect_raw", Args(client, Text(url.c_str()), 0)), 0.0) << m_console.text;
        return client;
    }

    std::string m_python;
    bool m_hooked = false;
    size_t m_echoed = 0;
};

TEST_F(WebSocketPeers, TheServerEchoesAPeerClientAndAnswersItsClose)
{
    const int32_t server = RawServer();
    std::vector<std::string> command = Peer({"echo-client", Url(ServerPort(server))});
    for (int32_t size : kSizes) command.push_back(std::to_string(size));
    PeerProcess peer(command);
    ASSERT_TRUE(peer.Started());
    std::string closed;
    ASSERT_TRUE(peer.WaitFor("client-closed", &closed, 30, [&] { StepAndEcho(); })) << peer.Log() << m_console.text;
    RecordProperty("peer", closed);  // the figures, in the XML report
    for (int32_t size : kSizes)
        for (const char* kind : {"binary", "text"})
            EXPECT_NE(peer.Log().find("echo " + std::string(kind) + " " + std::to_string(size) + " ok"),
                      std::string::npos)
                << kind << " " << size << "\n"
                << peer.Log();
    // Answered with a close frame of its own, and the connection ended at once.
    EXPECT_EQ(Field(closed, "code"), 1000) << closed;
    EXPECT_LT(Field(closed, "after"), 1.0) << closed;
    EXPECT_TRUE(WithinASecond([&] { return HasEventOfType(2); })) << m_console.text;
    EXPECT_EQ(Socket_Slot(server)->server->m_clientCount, 0);
}

TEST_F(WebSocketPeers, TheClientEchoesThroughAPeerServerAndAnswersItsClose)
{
    PeerProcess peer(Peer({"server"}));
    const int port = PeerPort(peer);
    ASSERT_NE(port, 0) << peer.Log();
    const int32_t client = RawClient(Url(port));
    for (int32_t size : kSizes) {
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (text ? " text" : " binary"));
            g_received.clear();
            const std::vector<uint8_t> sent = Payload(size, text);
            ASSERT_EQ(SendRaw(client, sent, text), size) << m_console.text;
            ASSERT_TRUE(StepUntil([] { return !g_received.empty(); })) << m_console.text << peer.Log();
            EXPECT_EQ(g_received[0].socket, client);
            EXPECT_EQ(g_received[0].messageType, text ? 2 : 1);
            EXPECT_TRUE(g_received[0].bytes == sent) << g_received[0].bytes.size() << " bytes came back";
        }
    }
    EXPECT_EQ(m_console.text.find("didn't like it"), std::string::npos) << m_console.text;

    // The server closes: the client answers and ends its side of the connection.
    const std::string closeMe = "close-me";
    SendRaw(client, {closeMe.begin(), closeMe.end()}, true);
    std::string closed;
    ASSERT_TRUE(peer.WaitFor("server-closed", &closed, 10, [&] { Step(); })) << peer.Log() << m_console.text;
    RecordProperty("peer", closed);
    EXPECT_EQ(Field(closed, "code"), 1000) << closed;
    EXPECT_LT(Field(closed, "after"), 1.0) << closed;
}

// The runner ends the connection first, as client and as server: the peer
// hears a close frame and sees the connection end within a second.
TEST_F(WebSocketPeers, ARunnerSideThatClosesFirstEndsBothSides)
{
    PeerProcess server(Peer({"server"}));
    const int port = PeerPort(server);
    ASSERT_NE(port, 0) << server.Log();
    const int32_t client = RawClient(Url(port));
    std::string ended;
    auto start = std::chrono::steady_clock::now();
    Call("network_destroy", Args(client));
    ASSERT_TRUE(server.WaitFor("ended", &ended, 5)) << server.Log();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(Field(ended, "code"), 1000) << ended;

    const int32_t runnerServer = RawServer();
    PeerProcess waiting(Peer({"wait-client", Url(ServerPort(runnerServer))}));
    std::string open;
    ASSERT_TRUE(waiting.WaitFor("open", &open, 10, [&] { Step(); })) << waiting.Log();
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));
    start = std::chrono::steady_clock::now();
    Call("network_destroy", Args(std::stoi(EventsOfType(1)[0]["socket"])));
    ASSERT_TRUE(waiting.WaitFor("ended", &ended, 5)) << waiting.Log();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(Field(ended, "code"), 1000) << ended;
}

// More clients at once than the listening queue keeps: those the system
// turns away try again, and a step at a time every one is served.
TEST_F(WebSocketPeers, ABurstOfClientsBeyondTheListeningQueueIsAllServed)
{
    const int32_t server = RawServer(200);
    PeerProcess peer(Peer({"burst", Url(ServerPort(server)), "20", "20"}));
    std::string line;
    ASSERT_TRUE(peer.WaitFor("burst", &line, 40, [&] { StepAndEcho(); })) << peer.Log();
    RecordProperty("peer", line);
    EXPECT_EQ(Field(line, "served"), 20) << line;
}

TEST_F(WebSocketPeers, WssReachesAPeerWithATrustedCertificateOnly)
{
    const std::string openssl = peer_process::FindProgram("openssl");
    if (openssl.empty()) GTEST_SKIP() << "no openssl program to make the peer's certificate: skipped";
    ScratchFolder folder("websocket_peer_tls");
    const std::string certificate = folder.File("cert.pem");
    const std::string key = folder.File("key.pem");
    ASSERT_EQ(peer_process::RunQuietly({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                        "-nodes", "-keyout", key, "-out", certificate, "-days", "1", "-subj",
                                        "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"}),
              0);
    PeerProcess peer(Peer({"server", certificate, key}));
    const int port = PeerPort(peer);
    ASSERT_NE(port, 0) << peer.Log();

    // Not trusted: the connect fails on the certificate.
    const auto refused = static_cast<int32_t>(Num("network_create_socket", Args(7)));
    EXPECT_EQ(Num("network_connect_raw", Args(refused, Text(Url(port, "wss", "localhost").c_str()), 0)), -1.0);
    EXPECT_NE(m_console.text.find("certificate verify failed"), std::string::npos) << m_console.text;

    std::ifstream file(certificate);
    std::stringstream pem;
    pem << file.rdbuf();
    ASSERT_TRUE(TlsClient_TrustPem(pem.str()));
    const int32_t client = RawClient(Url(port, "wss", "localhost"), 7);
    const std::vector<uint8_t> sent = Payload(70000, false);
    ASSERT_EQ(SendRaw(client, sent, false), 70000.0);
    ASSERT_TRUE(StepUntil([] { return !g_received.empty(); })) << m_console.text << peer.Log();
    EXPECT_TRUE(g_received[0].bytes == sent);
}

}  // namespace socket_test
