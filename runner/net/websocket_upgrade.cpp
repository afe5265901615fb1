// A WebSocket server's side of the opening handshake: the first data of a
// connection must be the HTTP upgrade request; the answer carries the
// accept value made from the request's key.
#include <algorithm>
#include <string>
#include <string_view>

#include "runner/core/console.h"
#include "runner/net/network_events.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_frame.h"

namespace websocket_upgrade {

// A request whose end has not come within this many bytes is refused.
constexpr size_t kMaxUpgradeRequest = 16384;

// Filled line by line by ReadLine. The three flags say only that the header was seen, whatever its
// value. `failure` stays null until a check fails and then points at a string literal, so it stays
// valid in copies of the struct.
struct UpgradeRequest {
    bool upgrade = false;
    bool connection = false;
    bool key = false;
    std::string keyValue;
    const char* failure = nullptr;
};

// The value of a "Name: value" line: from the second character after the
// colon (the one blank a request puts there), never past the line's end.
std::string_view ValueOf(std::string_view line, size_t colon)
{
    // The clamp matters for a line that ends at its colon: "Upgrade:" has its colon at 7 and size
    // 8, so min(9, 8) gives an empty value where substr(9) would throw.
    return line.substr(std::min(colon + 2, line.size()));
}

void ReadLine(std::string_view line, UpgradeRequest* request)
{
    const size_t colon = line.find(':');
    // The request line normally has no colon and is skipped here. One that has a colon yields a
    // name that matches none of the three below.
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = ValueOf(line, colon);
    if (name == "Upgrade") {
        request->upgrade = true;
        // Only the first nine characters count, so "websocket, other" passes. The null test keeps
        // the first failure found when a later header is wrong too.
        if (value.substr(0, 9) != "websocket" && request->failure == nullptr)
            request->failure = "'Upgrade' is not 'websocket'";
    } else if (name == "Connection") {
        request->connection = true;
        // This header may hold a list, so the word may stand anywhere in it: "keep-alive, Upgrade"
        // passes.
        if (value.find("Upgrade") == std::string_view::npos && request->failure == nullptr)
            request->failure = "'Connection' does not contain 'Upgrade'";
    } else if (name == "Sec-WebSocket-Key") {
        request->key = true;
        // A copy, not a view: the caller clears the request text before it makes the accept value
        // from this key. If the header is repeated, the last one counts.
        request->keyValue.assign(value);
    }
}

UpgradeRequest Parse(std::string_view text)
{
    UpgradeRequest request;
    size_t at = 0;
    while (at < text.size()) {
        // Lines may end in CR LF, a lone CR or a lone LF. An empty line still moves `at` on by its
        // line end, so the loop always finishes.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        ReadLine(text.substr(at, end - at), &request);
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    // A header with a wrong value is reported ahead of a missing one. Among missing ones the key
    // is named first, then 'Connection', then 'Upgrade'.
    if (request.failure != nullptr) return request;
    if (!request.key)
        request.failure = "'Sec-WebSocket-Key' was not sent";
    else if (!request.connection)
        request.failure = "'Connection' was not sent";
    else if (!request.upgrade)
        request.failure = "'Upgrade' was not sent";
    return request;
}

}  // namespace websocket_upgrade

using namespace websocket_upgrade;

// True means that the handshake is done or that more bytes are awaited. After false the connection
// has been removed and freed or deleted, so the caller must not touch it again.
bool ovServer::HandleWebSocketUpgrade(ovSocket* connection, const uint8_t* data, int32_t size)
{
    // The message comes first because it reads the connection's id, which may be gone after the
    // two lines that follow.
    auto fail = [&](const char* why) {
        g_DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", connection->m_id, why);
        RemoveClient(connection);
        if (FreeSocketObject(connection) < 0) delete connection;
        return false;
    };
    std::string& request = connection->m_upgradeRequest;
    request.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    // Checks as many bytes as have come, up to three: "G" or "GE" may still grow into "GET", while
    // a first byte of "X" is refused at once.
    const size_t head = std::min<size_t>(request.size(), 3);
    if (std::string_view(request).substr(0, head) != std::string_view("GET").substr(0, head)) {
        g_DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", connection->m_id,
                               "first packet isn't a HTTP request");
        g_DebugConsole->Output("Request data:");
        // `request` lives inside the connection, so the dump has to be finished before the
        // connection is removed.
        for (const char byte : request) {
            const auto value = static_cast<uint8_t>(byte);
            if (value < 32 || value > 127)
                g_DebugConsole->Output(" %02x", value);
            else
                g_DebugConsole->Output(" %c", value);
        }
        g_DebugConsole->Output("\n");
        RemoveClient(connection);
        if (FreeSocketObject(connection) < 0) delete connection;
        return false;
    }
    // The request may come in pieces: wait for the blank line that ends it.
    if (request.size() < 4) return true;
    // Searches the whole collected text, so a blank line split between two pieces is still found.
    const size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (request.size() > kMaxUpgradeRequest) return fail("request too long");
        return true;
    }
    const UpgradeRequest parsed = Parse(std::string_view(request).substr(0, end));
    if (parsed.failure != nullptr) return fail(parsed.failure);
    // The text is of no more use once parsed. `parsed` holds its own copy of the key and views
    // nothing in here.
    request.clear();
    request.shrink_to_fit();

    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Accept: " +
                               WebSocket_AcceptKey(parsed.keyValue) + "\r\n\r\n";
    connection->SendWhole(answer.data(), static_cast<int64_t>(answer.size()));
    g_DebugConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", connection->m_id);
    // A raw server counts the client as connected straight away and posts the event. Otherwise the
    // greeting goes out and the connection waits in SOCKET_STATE_AWAIT_ANSWER, with no connect
    // event posted here.
    if (m_raw) {
        connection->m_state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(m_id, connection->m_id, connection->m_port, connection->m_otherPort,
                                 connection->m_address, true);
        return true;
    }
    connection->m_state = SOCKET_STATE_AWAIT_ANSWER;
    connection->SendWebSocket(reinterpret_cast<const uint8_t*>(kHandshakeGreeting), kHandshakeGreetingSize, false,
                              false);
    return true;
}
