/*
 * Drives an outgoing WebSocket connection as a state machine that advances when its owner calls
 * in, with no thread of its own. State, WaitForConnect and Receive run Pump, which leads from the
 * connect through optional TLS and the HTTP upgrade to reading frames. The frame reader calls back
 * into the client: whole messages wait in a queue, while answers to pings and closes join the
 * output buffer. Output the socket will not take yet stays there for a later Flush. Once open, a
 * lost connection is recorded in m_closed and the phase stays open, so queued messages can still
 * be fetched.
 */
#include "runner/net/websocket_client.h"

#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/net/os_socket.h"
#include "platform/net/tls_client.h"
#include "runner/core/console.h"
#include "runner/encoding/base64.h"
#include "runner/net/websocket_frame.h"
#include "runner/net/websocket_url.h"

namespace websocket_client {

// ReadInto tests its limit after adding a chunk, so m_in can grow to 32768 bytes before
// ReadResponse gives up on finding the end of the head.
constexpr size_t kMaxResponseHead = 16384;
constexpr size_t kMaxErrorBody = 65536;
constexpr size_t kReadChunk = 16384;

// A plain connection skips PHASE_TLS, and an answer other than 101 passes through PHASE_ERROR_BODY
// on its way to PHASE_FAILED. Once Start has run, nothing leaves PHASE_FAILED.
enum Phase { PHASE_CONNECTING, PHASE_TLS, PHASE_UPGRADING, PHASE_ERROR_BODY, PHASE_OPEN, PHASE_FAILED };

// A header's value in a response head (names compared without case); empty when absent.
std::string HeaderValue(std::string_view head, std::string_view name)
{
    // The search starts at the first line break, which skips the status line.
    size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        at += 2;
        // The caller cuts the head before its blank line, so the last header has no line break and
        // ends at the end of the text.
        const size_t end = std::min(head.find("\r\n", at), head.size());
        const std::string_view line = head.substr(at, end - at);
        const size_t colon = line.find(':');
        // Comparing the colon's position with the name's length rejects longer names and keeps
        // std::equal inside the line. For "Content-Length: 12" the colon is at 14, the length of
        // the name, and the result is "12".
        if (colon == name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            return std::string(value);
        }
        at = end;
    }
    return {};
}

class StreamWebSocketClient final : public WebSocketClient, private WebSocketMessageHandler {
public:
    // The host is resolved before the constructor returns, while the connect is left pending for
    // Pump. A failure here shows up as WS_CLIENT_FAILED from State, not as an exception.
    StreamWebSocketClient(int32_t socketId, const WebSocketUrl& url, const std::string& protocol)
        : m_id(socketId), m_url(url), m_protocol(protocol)
    {
        Start();
    }
    ~StreamWebSocketClient() override
    {
        // Going away while open: the server hears why before the connection ends.
        if (m_phase == PHASE_OPEN && !m_closed) {
            AppendClose(1000);
            Flush();
        }
        Shut();
    }

    // Polling this is enough to move the connection forward. It goes on returning WS_CLIENT_OPEN
    // after a loss, so callers need IsClosed to notice one.
    int32_t State() override
    {
        Pump();
        return m_phase == PHASE_OPEN ? WS_CLIENT_OPEN : m_phase == PHASE_FAILED ? WS_CLIENT_FAILED : WS_CLIENT_CONNECTING;
    }

    // Pump runs before the time check, so a timeout of 0 still makes one attempt. On a timeout the
    // connection is left as it is and can be pumped further.
    int32_t WaitForConnect(int32_t timeoutMs) override
    {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            Pump();
            if (m_phase == PHASE_OPEN) return WS_CLIENT_OPEN;
            if (m_phase == PHASE_FAILED) return WS_CLIENT_FAILED;
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            int wait = 10;
            if (timeoutMs >= 0) {
                if (spent.count() >= timeoutMs) return 0;
                // The wait is the shorter of 10 ms and the time left: with a limit of 25 ms and 20
                // spent it is 5.
                wait = static_cast<int>(std::min<int64_t>(wait, timeoutMs - spent.count()));
            }
            // Polls for the direction the connection is blocked on; waiting for writability with
            // nothing to write would return at once and spin.
            pollfd entry{m_handle, static_cast<short>(WantsWrite() ? POLLOUT : POLLIN), 0};
            poll(&entry, 1, wait);
        }
    }

    bool Send(const uint8_t* data, int32_t size, bool text) override
    {
        if (m_closed) {
            g_DebugConsole->Output("Attempted to send packet on closed WebSocket\n");
            return false;
        }
        if (m_phase != PHASE_OPEN) return false;
        // The frame goes behind whatever is still unsent, so messages keep their order and a
        // half-sent frame is finished first.
        AppendMasked(text ? WS_OPCODE_TEXT : WS_OPCODE_BINARY, data, size);
        Flush();
        return m_phase == PHASE_OPEN;
    }

    // Messages that arrived before a loss are still handed out, since the queue outlives the
    // connection.
    bool Receive(const uint8_t** data, int32_t* size, bool* text) override
    {
        Pump();
        if (m_messages.empty()) return false;
        // Moved into a member because the caller gets a bare pointer; the next successful Receive
        // replaces these bytes.
        m_current = std::move(m_messages.front());
        m_messages.pop_front();
        *data = m_current.bytes.data();
        *size = static_cast<int32_t>(m_current.bytes.size());
        *text = m_current.text;
        return true;
    }

    bool IsClosed() override { return m_closed; }

private:
    struct PendingMessage {
        std::vector<uint8_t> bytes;
        bool text = false;
    };

    void Start()
    {
        sockaddr_in6 address{};
        int code = 0;
        if (!OsSocket_Resolve(m_url.host.c_str(), &address, &code)) {
            g_DebugConsole->Output("Socket(%d): WebSocket connection failed (error code %u)\n", m_id,
                                   static_cast<uint32_t>(code < 0 ? -code : code));
            m_phase = PHASE_FAILED;
            return;
        }
        address.sin6_port = htons(static_cast<uint16_t>(m_url.port));
        m_handle = OsSocket_Open(true);
        if (m_handle == kOsSocketNone) return Fail(OsSocket_LastError());
        // With the v6-only option off, this one IPv6 socket can also reach IPv4 hosts through
        // mapped addresses.
        OsSocket_SetV6Only(m_handle, false);
        OsSocket_SetNoDelay(m_handle, true);
        OsSocket_SetNonBlocking(m_handle, true);
        if (OsSocket_Connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const uint32_t error = OsSocket_LastError();
            // On a non-blocking socket these two errors mean the connect is under way; Pump
            // collects its outcome later.
            if (error != OS_SOCKET_EWOULDBLOCK && error != OS_SOCKET_EINPROGRESS) return Fail(error);
        }
        m_phase = PHASE_CONNECTING;
    }

    void Fail(uint32_t code)
    {
        g_DebugConsole->Output("Socket(%d): WebSocket connection failed (error code %u)\n", m_id, code);
        m_phase = PHASE_FAILED;
        Shut();
    }

    // Can be called repeatedly, as the members are reset after release. The TLS session runs over
    // the handle, so it is freed before the handle is closed.
    void Shut()
    {
        TlsClient_Free(m_tls);
        m_tls = nullptr;
        if (m_handle != kOsSocketNone) OsSocket_Close(m_handle);
        m_handle = kOsSocketNone;
    }

    bool WantsWrite() const
    {
        // A pending TCP connect reports its completion as writability.
        if (m_phase == PHASE_CONNECTING) return true;
        // TLS can need to write even when m_out is empty, for instance during the handshake.
        if (m_tls != nullptr && TlsClient_WantsWrite(m_tls)) return true;
        return !m_out.empty();
    }

    // >0 bytes, 0 closed, -1 not now, -2 failed.
    int64_t RawRead(void* buffer, size_t length)
    {
        if (m_tls != nullptr) return TlsClient_Read(m_tls, buffer, length);
        const int64_t count = OsSocket_Recv(m_handle, buffer, length, 0);
        if (count >= 0) return count;
        return OsSocket_LastError() == OS_SOCKET_EWOULDBLOCK ? -1 : -2;
    }

    int64_t RawWrite(const void* data, size_t length)
    {
        if (m_tls != nullptr) return TlsClient_Write(m_tls, data, length);
        const int64_t count = OsSocket_Send(m_handle, data, length, 0);
        if (count >= 0) return count;
        return OsSocket_LastError() == OS_SOCKET_EWOULDBLOCK ? -1 : -2;
    }

    // Sends from the front of m_out until it is empty or the socket refuses more, then removes
    // what went out. With 1000 bytes queued and 600 accepted, the last 400 stay for the next call.
    void Flush()
    {
        size_t sent = 0;
        while (sent < m_out.size()) {
            const int64_t count = RawWrite(m_out.data() + sent, m_out.size() - sent);
            if (count == -1) break;
            if (count < 0) {
                // Emptied before Lost, which flushes again and would otherwise retry the same
                // bytes on the failed connection.
                m_out.clear();
                Lost();
                return;
            }
            sent += static_cast<size_t>(count);
        }
        m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(sent));
    }

    // Reads what is there into m_in; false when the connection ended or failed.
    bool ReadInto(std::vector<uint8_t>* into, size_t limit)
    {
        for (;;) {
            const size_t at = into->size();
            into->resize(at + kReadChunk);
            const int64_t count = RawRead(into->data() + at, kReadChunk);
            // Shrinks the buffer to what was really read; a result of 0, -1 or -2 removes the
            // whole added chunk.
            into->resize(at + static_cast<size_t>(std::max<int64_t>(count, 0)));
            if (count == -1) return true;
            if (count <= 0) return false;
            // Stopping past the limit keeps a fast sender from growing the buffer without end. It
            // returns true because the connection is still alive.
            if (into->size() > limit) return true;
        }
    }

    // Does what can be done now without waiting for the network. A finished step calls Pump again,
    // so one call can pass several phases; the phase has moved forward by then, which keeps the
    // recursion shallow.
    void Pump()
    {
        switch (m_phase) {
        case PHASE_CONNECTING: {
            const int ready = OsSocket_Wait(m_handle, true, 0);
            if (ready == 0) return;
            uint32_t error = 0;
            // Writability alone does not mean success: a refused connect also ends the wait, and
            // the socket's pending error tells the two apart.
            if (!OsSocket_PendingError(m_handle, &error) || error != 0 || ready < 0) return Fail(error);
            if (m_url.secure != 0) {
                std::string why;
                m_tls = TlsClient_Start(m_handle, m_url.host.c_str(), &why);
                if (m_tls == nullptr) return TlsFailed(why);
                m_phase = PHASE_TLS;
                return Pump();
            }
            SendRequest();
            return Pump();
        }
        case PHASE_TLS: {
            std::string why;
            const int done = TlsClient_Handshake(m_tls, &why);
            if (done < 0) return TlsFailed(why);
            if (done == 0) return;
            SendRequest();
            return Pump();
        }
        case PHASE_UPGRADING: return ReadResponse();
        case PHASE_ERROR_BODY: return ReadErrorBody();
        case PHASE_OPEN: return ReadFrames();
        case PHASE_FAILED: return;
        }
    }

    void TlsFailed(const std::string& why)
    {
        g_DebugConsole->Output("Socket(%d): Secure connection to %s failed (%s)\n", m_id, m_url.host.c_str(),
                               why.c_str());
        m_phase = PHASE_FAILED;
        Shut();
    }

    void SendRequest()
    {
        uint8_t nonce[16];
        Process_RandomBytes(nonce, sizeof nonce);
        // Sixteen bytes make 24 Base64 characters, so the key fits with its terminator. It is kept
        // in m_key because ReadResponse derives the expected accept value from it.
        char key[32] = "";
        Base64_EncodeBytes(nonce, sizeof nonce, key, sizeof key);
        m_key = key;
        // The Host header carries the port when it is not the scheme's default: 443 is left out
        // for a secure URL, but added for a plain one.
        const bool defaultPort = m_url.port == (m_url.secure != 0 ? 443u : 80u);
        std::string request = "GET " + m_url.path + " HTTP/1.1\r\nHost: " + m_url.host;
        if (!defaultPort) request += ":" + std::to_string(m_url.port);
        request += "\r\nUser-Agent: Quillwork\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
                   "\r\nSec-WebSocket-Version: 13\r\n";
        if (!m_protocol.empty()) request += "Sec-WebSocket-Protocol: " + m_protocol + "\r\n";
        request += "\r\n";
        m_out.assign(request.begin(), request.end());
        m_phase = PHASE_UPGRADING;
        Flush();
    }

    // Gathers the answer over as many calls as it takes, and decides nothing until the blank line
    // that ends the head has arrived.
    void ReadResponse()
    {
        Flush();
        const bool alive = ReadInto(&m_in, kMaxResponseHead);
        const std::string_view text(reinterpret_cast<const char*>(m_in.data()), m_in.size());
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            // Checked after the search for the end, so a complete answer still counts when the
            // server closed right behind it.
            if (!alive || m_in.size() > kMaxResponseHead) Fail(0);
            return;
        }
        const std::string_view head = text.substr(0, end);
        const size_t space = head.find(' ');
        // Takes the three characters after the first space: "HTTP/1.1 404 Not Found" gives 404. A
        // line without a space gives 0 and is handled as a bad answer.
        m_status = space == std::string_view::npos ? 0u
                                                     : static_cast<uint32_t>(std::strtoul(std::string(head.substr(space + 1, 3)).c_str(), nullptr, 10));
        if (m_status != 101) {
            g_DebugConsole->Output("Socket(%d): Bad HTTP response code from server (%u)\n", m_id, m_status);
            const std::string length = HeaderValue(head, "Content-Length");
            // Without a length the body runs until the server closes or 65536 bytes are in; a
            // larger announced length is cut to the same limit.
            m_bodyLength = length.empty() ? kMaxErrorBody : std::min<size_t>(std::strtoul(length.c_str(), nullptr, 10), kMaxErrorBody);
            // Drops the head and its four-byte blank line, leaving m_in with the start of the
            // body.
            m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(end + 4));
            m_phase = PHASE_ERROR_BODY;
            m_peerGone = !alive;
            return ReadErrorBody();
        }
        // The accept value is computed from this connection's random key, so a stale or unrelated
        // 101 answer does not pass.
        if (HeaderValue(head, "Sec-WebSocket-Accept") != WebSocket_AcceptKey(m_key)) {
            g_DebugConsole->Output("Socket(%d): WebSocket upgrade failed (the server's accept value is wrong)\n", m_id);
            m_phase = PHASE_FAILED;
            Shut();
            return;
        }
        g_DebugConsole->Output("Socket(%d): WebSocket connection established\n", m_id);
        m_phase = PHASE_OPEN;
        // Frames the server sent right behind its answer.
        std::vector<uint8_t> rest(m_in.begin() + static_cast<std::ptrdiff_t>(end + 4), m_in.end());
        // Later frames are read through m_chunk, so the handshake buffer is released.
        m_in.clear();
        m_in.shrink_to_fit();
        // The callbacks run inside this call, so messages sent along with the answer are queued by
        // the time the phase is seen as open.
        if (!rest.empty() && m_reader.Feed(m_id, rest.data(), static_cast<int64_t>(rest.size()), *this) == WS_READ_TOO_BIG)
            Lost();
        if (!alive) Lost();
    }

    // Collects the server's explanation and prints it line by line before the attempt is marked as
    // failed. Until then State reports the connection as still connecting.
    void ReadErrorBody()
    {
        if (!m_peerGone) m_peerGone = !ReadInto(&m_in, kMaxErrorBody);
        if (!m_peerGone && m_in.size() < m_bodyLength) return;
        // Bytes past the announced length are not printed.
        const std::string body(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(std::min(m_in.size(), m_bodyLength)));
        size_t at = 0;
        while (at < body.size()) {
            size_t end = body.find('\n', at);
            if (end == std::string::npos) end = body.size();
            std::string line = body.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            g_DebugConsole->Output("Socket(%d): %s\n", m_id, line.c_str());
            at = end + 1;
        }
        m_phase = PHASE_FAILED;
        Shut();
    }

    void ReadFrames()
    {
        Flush();
        // Flush can find the connection broken and close the handle, so this is checked again
        // before reading.
        if (m_closed || m_phase != PHASE_OPEN) return;
        for (;;) {
            // Reads until nothing more is waiting. With TLS this matters, since decrypted bytes
            // can be held in the session where a poll of the socket would not show them.
            const int64_t count = RawRead(m_chunk, sizeof m_chunk);
            if (count == -1) break;
            if (count <= 0) {
                Lost();
                break;
            }
            const WebSocketReadResult result = m_reader.Feed(m_id, m_chunk, count, *this);
            if (result == WS_READ_TOO_BIG) Lost();
            if (result != WS_READ_MORE) break;
        }
        // Sends the pongs that the callbacks queued while reading.
        Flush();
    }

    // The connection is over (closed by the server, cut, or given up): what is
    // left to send goes if it can, then this side of it is closed too.
    void Lost()
    {
        if (m_closed) return;
        // Set before Flush, whose failure path calls Lost again; the check above then ends the
        // recursion.
        m_closed = true;
        g_DebugConsole->Output("Socket(%d) - Lost connection to %s\n", m_id, m_url.host.c_str());
        Flush();
        Shut();
    }

    void AppendClose(int32_t statusCode)
    {
        // The code goes out high byte first: 1000 is 0x03e8, sent as 03 e8. A negative code sends
        // an empty close frame.
        const uint8_t code[2] = {static_cast<uint8_t>(statusCode >> 8), static_cast<uint8_t>(statusCode & 0xff)};
        AppendMasked(WS_OPCODE_CLOSE, code, statusCode < 0 ? 0 : 2);
    }

    // RFC 6455 requires a client to mask each frame with a fresh key. Random bytes are drawn 256
    // at a time, enough for 64 frames, and each group of four is used once.
    void AppendMasked(uint8_t opcode, const uint8_t* data, int64_t size)
    {
        if (m_maskUsed + 4 > sizeof m_maskPool) {
            Process_RandomBytes(m_maskPool, sizeof m_maskPool);
            m_maskUsed = 0;
        }
        WebSocket_AppendFrame(&m_out, opcode, data, size, m_maskPool + m_maskUsed);
        m_maskUsed += 4;
    }

    bool Message(const uint8_t* data, int64_t size, bool text) override
    {
        // Copied, because the reader's bytes are valid just for the duration of the callback.
        m_messages.push_back(PendingMessage{std::vector<uint8_t>(data, data + size), text});
        return true;
    }
    void Ping(const uint8_t* data, int64_t size) override { AppendMasked(WS_OPCODE_PONG, data, size); }
    void Close(int32_t statusCode) override
    {
        // A close that carried a code is answered with 1000, one without a code by an empty close
        // frame. The answer has to be queued before Lost, which flushes and then shuts the
        // connection.
        AppendClose(statusCode < 0 ? -1 : 1000);
        Lost();
    }

    int32_t m_id;
    WebSocketUrl m_url;
    std::string m_protocol;
    int m_handle = kOsSocketNone;
    TlsClient* m_tls = nullptr;
    Phase m_phase = PHASE_FAILED;
    bool m_closed = false;
    bool m_peerGone = false;
    std::string m_key;
    uint32_t m_status = 0;
    size_t m_bodyLength = 0;
    std::vector<uint8_t> m_in;
    std::vector<uint8_t> m_out;
    WebSocketReader m_reader;
    std::deque<PendingMessage> m_messages;
    PendingMessage m_current;
    uint8_t m_chunk[kReadChunk];
    uint8_t m_maskPool[256];
    // Starts as used up, so the first frame fills the pool.
    size_t m_maskUsed = sizeof m_maskPool;
};

}  // namespace websocket_client

using namespace websocket_client;

std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t socketId, const WebSocketUrl& url,
                                                         const std::string& protocol)
{
    return std::make_unique<StreamWebSocketClient>(socketId, url, protocol);
}
