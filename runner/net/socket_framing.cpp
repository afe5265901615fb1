// Taking the engine's packets (a 12-byte header of magic, header size and
// payload size, then the payload) back out of received bytes, keeping a
// partial one for the next read. Sending them: socket_send.cpp.
#include <cstring>

#include "runner/core/console.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_socket.h"

// Splits received bytes into packets for callers that call UnpackPacket until it answers false.
// TakeCarry puts the kept start of a packet in front of the new bytes and points the caller's
// cursor and end into m_carry; KeepInCarry stores what is still incomplete for the next read. A
// payload is a pointer into the caller's buffer or m_carry, not a copy, so it has to be used
// before more bytes are read or unpacked.
bool ovSocket::TakeCarry(const uint8_t** cursor, const uint8_t** end)
{
    if (m_carryCount == 0) return false;
    const size_t added = static_cast<size_t>(*end - *cursor);
    const size_t total = static_cast<size_t>(m_carryCount) + added;
    // The buffer only grows; m_carryCount, not its size, says how many bytes count.
    if (m_carry.size() < total) m_carry.resize(total);
    if (added > 0) std::memcpy(m_carry.data() + m_carryCount, *cursor, added);
    *cursor = m_carry.data();
    *end = m_carry.data() + total;
    // Zeroed because the cursor now points into m_carry: the next call in the same loop must not
    // append those bytes again.
    m_carryCount = 0;
    return true;
}

void ovSocket::KeepInCarry(const uint8_t* from, const uint8_t* end)
{
    const size_t count = static_cast<size_t>(end - from);
    if (m_carry.size() < count) m_carry.resize(count);
    // The bytes may already be in the carry buffer (a packet still incomplete).
    if (count > 0) std::memmove(m_carry.data(), from, count);
    m_carryCount = static_cast<int32_t>(count);
}

bool ovSocket::UnpackPacket(const uint8_t** cursor, const uint8_t** end, const uint8_t** payload, int32_t* size)
{
    TakeCarry(cursor, end);
    const uint8_t* at = *cursor;
    const size_t left = static_cast<size_t>(*end - at);
    if (left == 0) return false;
    const bool stream = Socket_IsStreamKind(m_kind);
    auto give = [&](const uint8_t* start, size_t count, size_t consumed) {
        *payload = start;
        *size = static_cast<int32_t>(count);
        *cursor = at + consumed;
        return true;
    };

    if (m_owner != nullptr && m_state == SOCKET_STATE_AWAIT_UPGRADE) return give(at, left, left);
    if (m_owner != nullptr && m_state == SOCKET_STATE_AWAIT_ANSWER) {
        // Takes exactly 16 bytes and leaves any others for the next call; fewer are carried over.
        if (left >= 16) return give(at, 16, 16);
        KeepInCarry(at, *end);
        *cursor = *end;
        return false;
    }
    if (stream && m_raw) return give(at, left, left);

    if (left >= kPacketHeaderSize) {
        const uint32_t magic = Net_ReadU32(at);
        const uint32_t headerSize = Net_ReadU32(at + 4);
        // Held in 64 bits so that adding the header to a size near 4 GB cannot wrap.
        const uint64_t announced = Net_ReadU32(at + 8);
        bool valid = false;
        uint64_t total = 0;
        if (magic == kPacketMagic && headerSize == kPacketHeaderSize) {
            valid = true;
            total = kPacketHeaderSize + announced;
        } else if (magic == kDebugPacketMagic && headerSize == kDebugPacketHeaderSize) {
            // This kind's size includes its header and the packet is handed on whole: an announced
            // 100 means 100 bytes in all, against 112 for an ordinary packet. The minimum also
            // ensures the cursor moves on.
            valid = announced >= kPacketHeaderSize;
            total = announced;
        }
        if (valid && total <= left) {
            if (magic == kPacketMagic) return give(at + kPacketHeaderSize, static_cast<size_t>(announced), total);
            return give(at, total, total);
        }
        // Reached only by an incomplete packet; refusing it here bounds what m_carry has to hold.
        if (stream && valid && total > kMaxPacketBytes) {
            g_DebugConsole->Output(
                "WARNING: Dropping connection on socket %d - a packet of %llu bytes is more than it can take\n",
                m_id, static_cast<unsigned long long>(total));
            m_dropConnection = true;
            *cursor = *end;
            return false;
        }
        if (stream && !valid) {
            g_DebugConsole->Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
                m_id);
            *cursor = *end;
            return false;
        }
    }
    // A datagram without a complete packet in it is delivered as it came, since no later read will
    // add to it.
    if (!stream) return give(at, left, left);
    KeepInCarry(at, *end);
    *cursor = *end;
    return false;
}
