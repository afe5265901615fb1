// The live-wallpaper companion link: one TCP connection to the companion
// program on this machine (localhost:38183). Packets both ways are a u32
// little-endian length and that many bytes of JSON text. The runner pings
// every 10 seconds, connecting again first when it has no connection, and
// hands each whole message it receives to HandlePacket. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NetworkManager {
public:
    // The instance, or null before Start made it.
    static NetworkManager* GetInstance();
    // The start-up step "Wallpaper Network" (live-wallpaper mode only):
    // makes the instance when there is none and connects.
    static void Start();
    // The instance, made with the defaults when there is none.
    static NetworkManager* Create();
    // Frees the instance (process end, the tests' reset).
    static void Release();

    // Nothing while connected. A failure is written to the debug console and
    // leaves no socket; the next ping time tries again.
    void Connect();
    // The send's result, or -1 without a socket.
    int64_t SendPacket(const char* text, int64_t length);
    // Once a step: the ping, then every whole message received.
    void Process();
    // One message's text. A message that is not JSON, or not an object, is
    // written to the debug console and ignored.
    void HandlePacket(const char* text);

    bool Connected() const { return m_socket >= 0; }

    int32_t readSize = 65536;
    uint64_t lastPingUs = 0;
    std::string host = "localhost";
    int32_t port = 38183;
    int64_t pingIntervalUs = 10000000;
    // The clock of the pings, in microseconds (tests set their own).
    uint64_t (*now)() = nullptr;

private:
    void CloseSocket();
    // A whole message (or one too large to take) waits in the buffer.
    bool WholeMessageWaiting() const;
    // Hands every whole waiting message to HandlePacket; false when the link
    // was closed on the way.
    bool HandleWaiting();

    int m_socket = -1;
    // Bytes received and not yet a whole message, kept for the next step.
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_read;
};
