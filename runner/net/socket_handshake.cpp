// The client's side of the engine's connect handshake: wait for the
// server's greeting, answer it, wait for the confirmation.
#include <cstring>

#include "runner/core/console.h"
#include "runner/net/ov_server.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

// Moves the client's handshake on by at most one step per call, without waiting for data: 0 is
// failure, 1 means call again, 2 means done. m_handshakeStep goes from 0 (note the time) to 1
// (read the greeting, send the answer) to 3 (read the confirmation). ConnectWrap calls it in a
// loop, ProcessConnect once per call, and both rely on it to time out through m_handshakeStart.
int32_t ovSocket::ProcessHandshake()
{
    const int64_t now = Network_NowUS();
    switch (m_handshakeStep) {
    case 0:
        // The handshake gets its own clock, so time spent connecting is not counted.
        m_handshakeStart = now;
        if (!m_handshakeEnabled) {
            g_DebugConsole->Output("ProcessQWTHandshake shouldn't happen %d\n", m_id);
            return 2;
        }
        g_DebugConsole->Output("Starting QWT handshake for socket(%d) at t=%lld\n", m_id,
                               static_cast<long long>(now));
        m_handshakeStep = 1;
        return 1;
    case 1: {
        uint8_t greeting[kHandshakeGreetingSize];
        const int32_t read = ReadExact(greeting, kHandshakeGreetingSize);
        // ReadExact answers 1 while too few bytes have come, which is no failure. The greeting is
        // compared only after a 2, because the array is not filled before that.
        if (read == 0 || (read == 2 && std::memcmp(greeting, kHandshakeGreeting, kHandshakeGreetingSize) != 0)) {
            g_DebugConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", m_id);
            return 0;
        }
        if (read == 2) {
            // Zeroed first, as only the first 12 bytes are written below; any beyond them go out
            // as zeros.
            uint8_t answer[kHandshakeAnswerSize] = {};
            Net_WriteU32(answer, kHandshakeAnswerWord1);
            Net_WriteU32(answer + 4, kHandshakeAnswerWord2);
            Net_WriteU32(answer + 8, kHandshakeAnswerSize);
            // A WebSocket connection needs the answer inside a frame; a plain one takes the bare
            // bytes, and SendWhole keeps whatever the system does not take at once.
            if (Socket_IsWebSocketKind(m_kind))
                SendWebSocket(answer, sizeof answer, false, false);
            else
                SendWhole(answer, sizeof answer);
            g_DebugConsole->Output("Socket(%d): Handshake step 1 completed.\n", m_id);
            // Restarts the clock, so the confirmation gets a full limit of its own. It also makes
            // the timeout test just below come out as zero elapsed, and the call answers 1.
            m_handshakeStart = now;
            m_handshakeStep = 3;
        }
        if (now - m_handshakeStart > Network_ConnectLimitUS()) {
            g_DebugConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", m_id,
                                   static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    case 3: {
        uint8_t confirmation[kHandshakeConfirmSize];
        const int32_t read = ReadExact(confirmation, kHandshakeConfirmSize);
        if (read == 2) {
            const uint32_t first = Net_ReadU32(confirmation);
            const uint32_t second = Net_ReadU32(confirmation + 4);
            const uint32_t size = Net_ReadU32(confirmation + 8);
            if (first == kHandshakeConfirmWord1 && second == kHandshakeConfirmWord2 && size == kHandshakeConfirmSize) {
                g_DebugConsole->Output("ProcessQWTHandshakeData2 returning true %d\n", m_id);
                g_DebugConsole->Output("Socket(%d): Handshake completed.\n", m_id);
                return 2;
            }
            g_DebugConsole->Output("ProcessQWTHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n",
                                   static_cast<int32_t>(first), static_cast<int32_t>(second),
                                   static_cast<int32_t>(size));
        }
        // Catches a failed read (0) and also a complete confirmation with wrong contents (2),
        // which falls through from the block above.
        if (read != 1) {
            g_DebugConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", m_id);
            return 0;
        }
        if (now - m_handshakeStart > Network_ConnectLimitUS()) {
            g_DebugConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", m_id,
                                   static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    default: return 1;
    }
}
