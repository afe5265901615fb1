/*
 * Keeps the link to the companion alive and turns its messages into wallpaper calls. Once a step,
 * Process pings when the interval has passed, connecting first if needed, then moves received
 * bytes into m_pending; HandleWaiting cuts whole messages off its front, and HandlePacket picks
 * the wallpaper function by the message's type. A negative m_socket means there is no link.
 */
#include "runner/wallpaper/network_manager.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <json-c/json.h>
#include <memory>
#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"
#include "runner/json/json_convert.h"
#include "runner/wallpaper/wallpaper.h"

namespace {

NetworkManager* s_instance = nullptr;

// The ping, exactly as sent.
constexpr char kPing[] = "{\"type\": \"ping\"}";
// A message longer than this ends the connection: the companion's messages
// are configuration texts, and the carried bytes must not grow unbounded.
constexpr uint32_t kMessageLimit = 64u << 20;

// The steady clock does not follow changes of the system time, so these neither delay nor hurry a
// ping.
uint64_t SteadyMicroseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

struct PacketJsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};

// Needs 4 readable bytes. Each is widened to unsigned before its shift, since a byte of 128 or
// more shifted by 24 would not fit an int.
uint32_t ReadLength(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

NetworkManager* NetworkManager::GetInstance() { return s_instance; }

NetworkManager* NetworkManager::Create()
{
    if (s_instance == nullptr) s_instance = new NetworkManager();
    return s_instance;
}

void NetworkManager::Start() { Create()->Connect(); }

void NetworkManager::Release()
{
    if (s_instance == nullptr) return;
    s_instance->CloseSocket();
    delete s_instance;
    s_instance = nullptr;
}

void NetworkManager::CloseSocket()
{
    if (m_socket >= 0) OsSocket_Close(m_socket);
    m_socket = -1;
    // A new connection begins with a length prefix; half a message left from the old one would be
    // misread as that length.
    m_pending.clear();
}

void NetworkManager::Connect()
{
    if (m_socket >= 0) return;
    sockaddr_in6 address{};
    int resolveCode = 0;
    int handle = OsSocket_Open(true);
    g_DebugConsole->Output("Connecting to %s:%i...\n", host.c_str(), port);
    // Stays -1 when the socket cannot be opened or the host not resolved, so these cases end in
    // the failure branch below too.
    int result = -1;
    if (handle != kOsSocketNone && OsSocket_Resolve(host.c_str(), &address, &resolveCode)) {
        OsSocket_SetV6Only(handle, false);
        // Keeps the receive loop in Process from stalling the step; it is also why the connect may
        // report EINPROGRESS.
        OsSocket_SetNonBlocking(handle, true);
        OsSocket_SetNoDelay(handle, true);  // small messages, each sent at once
        address.sin6_port = htons(static_cast<uint16_t>(port));
        result = OsSocket_Connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // The companion is on this machine: its answer comes at once, so a
        // connect in progress is waited for briefly and its outcome read.
        if (result < 0 && errno == EINPROGRESS) {
            // Still 0 when the wait runs out, which is then reported as ETIMEDOUT, like a pending
            // error other than a refused connection.
            uint32_t code = 0;
            if (OsSocket_Wait(handle, true, 200) > 0 && OsSocket_PendingError(handle, &code) && code == 0)
                result = 0;
            else
                errno = code == OS_SOCKET_ECONNREFUSED ? ECONNREFUSED : ETIMEDOUT;
        }
    }
    if (result < 0) {
        // Saved first, because the console output may change errno.
        const int error = errno;
        g_DebugConsole->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", host.c_str(), port,
                               result, error);
        if (handle != kOsSocketNone) OsSocket_Close(handle);
        return;
    }
    m_socket = handle;
    m_pending.clear();
}

int64_t NetworkManager::SendPacket(const char* text, int64_t length)
{
    if (m_socket < 0) return -1;
    // Prefix and text share one buffer and go out in one send. The prefix is built by shifts,
    // whatever the machine's byte order: length 300 becomes 2C 01 00 00.
    std::vector<uint8_t> packet(static_cast<size_t>(length) + 4);
    const auto size = static_cast<uint32_t>(length);
    for (int32_t i = 0; i < 4; ++i) packet[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    std::memcpy(packet.data() + 4, text, static_cast<size_t>(length));
    const int64_t result = OsSocket_Send(m_socket, packet.data(), packet.size(), 0);
    if (result < 0) g_DebugConsole->Output("Error sending packet. Error code: %i!\n", static_cast<int32_t>(result));
    return result;
}

void NetworkManager::Process()
{
    const uint64_t time = now != nullptr ? now() : SteadyMicroseconds();
    if (time - lastPingUs >= static_cast<uint64_t>(pingIntervalUs)) {
        // Set before the attempt, so a failed connect waits a full interval too: after a try at
        // 12,000,000 the next comes at 22,000,000 or later, not on every step.
        lastPingUs = time;
        Connect();
        if (m_socket < 0) return;
        // The size without the terminating zero: 16 bytes of text, 20 with the prefix.
        if (SendPacket(kPing, sizeof kPing - 1) < 0) {
            CloseSocket();
            return;
        }
    }
    if (m_socket < 0) return;
    // A message whose error was thrown can leave whole ones behind it in m_pending. They are
    // handled now, even if the socket has nothing new.
    if (OsSocket_BytesAvailable(m_socket) <= 0 && !WholeMessageWaiting()) return;
    m_read.resize(static_cast<size_t>(readSize));
    // Each turn handles what is whole before it reads more, so the last bytes read are handled on
    // the turn whose receive then finds nothing.
    for (;;) {
        // Messages after one whose error was thrown in an earlier step go first.
        if (!HandleWaiting()) return;
        const int64_t count = OsSocket_Recv(m_socket, m_read.data(), m_read.size(), 0);
        if (count <= 0) break;
        g_DebugConsole->Output("NetworkManager::Process, read %i bytes.\n", static_cast<int32_t>(count));
        m_pending.insert(m_pending.end(), m_read.begin(), m_read.begin() + count);
    }
}

bool NetworkManager::WholeMessageWaiting() const
{
    return m_pending.size() >= 4 && m_pending.size() - 4 >= ReadLength(m_pending.data());
}

bool NetworkManager::HandleWaiting()
{
    while (m_pending.size() >= 4) {
        const uint32_t length = ReadLength(m_pending.data());
        if (length > kMessageLimit) {
            g_DebugConsole->Output("NetworkManager::Process, message of %u bytes refused; disconnecting.\n", length);
            CloseSocket();
            return false;
        }
        // What is left is the start of a message the next read (or step) completes.
        if (m_pending.size() - 4 < length) break;
        // A copy, since the erase below moves or drops the bytes in m_pending. With length 5 the
        // message takes 9 bytes, prefix included.
        const std::string text(reinterpret_cast<const char*>(m_pending.data() + 4), length);
        g_DebugConsole->Output("NetworkManager::Process, processing message of %i bytes: %s.\n",
                               static_cast<int32_t>(length), text.c_str());
        // Gone from the buffer before it is handled: a message whose error
        // is thrown is not handled again.
        m_pending.erase(m_pending.begin(), m_pending.begin() + 4 + static_cast<std::ptrdiff_t>(length));
        HandlePacket(text.c_str());
        if (m_socket < 0) return false;
    }
    return true;
}

void NetworkManager::HandlePacket(const char* text)
{
    // The errors are the game's runtime errors; once thrown they leave
    // through here, and what was parsed is released on the way.
    const std::unique_ptr<json_object, PacketJsonRelease> tree(JSON_ParseText(text));
    if (tree == nullptr) {
        Error_Show("JSON parse error of packet.");
        return;
    }
    if (!json_object_is_type(tree.get(), json_type_object)) {
        Error_Show("Unsupported structure of packet.");
        return;
    }
    // Both type and valueJson are borrowed from tree: they must not be put, and they end with it.
    json_object* type = nullptr;
    if (!json_object_object_get_ex(tree.get(), "type", &type) || !json_object_is_type(type, json_type_string)) return;
    json_object* valueJson = nullptr;
    // json-c gives a JSON null as a null pointer, so only this result tells a null value from a
    // missing key.
    const bool hasValue = json_object_object_get_ex(tree.get(), "value", &valueJson);
    const std::string name = json_object_get_string(type);
    HeldValue value;
    if (hasValue) {
        RValue_Release(&value.value);
        JSON_ToRValue(&value.value, nullptr, valueJson);
    }
    if (name == "config_update") {
        if (hasValue) Wallpaper_OnConfigUpdate(&value.value);
    } else if (name == "config_reset") {
        Wallpaper_ResetConfig();
    } else if (name == "connected") {
        // Applied before the sends, so that the configuration sent back already holds it.
        if (hasValue) Wallpaper_OnConfigUpdate(&value.value);
        Wallpaper_SendDefinition();
        Wallpaper_SendConfig();
        Wallpaper_SendSubscriptions();
    } else if (name == "subscription_data") {
        if (hasValue) Wallpaper_OnSubscriptionData(&value.value);
    }
}
