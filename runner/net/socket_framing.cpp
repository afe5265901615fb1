// The engine's packet framing: a 12-byte header (magic, header size,
// payload size) in front of every packet, and taking packets back out of
// received bytes, keeping a partial one for the next read.
#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

namespace {

void WriteHeader(uint8_t* bytes, int32_t size)
{
    Net_WriteU32(bytes, kPacketMagic);
    Net_WriteU32(bytes + 4, kPacketHeaderSize);
    Net_WriteU32(bytes + 8, static_cast<uint32_t>(size));
}

}  // namespace

int64_t ovSocket::SendPacket(const uint8_t* data, int32_t size)
{
    if (size < 0) return -1;
    if (g_RunnerOptions.networkDebug) {
        g_DebugConsole->Output("WRI : ");
        Socket_HexDump(data, size);
    }
    const size_t total = static_cast<size_t>(size) + kPacketHeaderSize;
    if (m_send.size() < total) m_send.resize(total);
    WriteHeader(m_send.data(), size);
    if (size > 0) std::memcpy(m_send.data() + kPacketHeaderSize, data, static_cast<size_t>(size));
    const int64_t sent = SendWhole(m_send.data(), static_cast<int64_t>(total));
    return sent < 0 ? -1 : sent;
}

int64_t ovSocket::SendDatagram(const char* host, uint32_t port, const uint8_t* data, int32_t size, bool framed)
{
    if (size < 0) return -1;
    // Without the header the bytes go as they lie.
    const uint8_t* out = data;
    const size_t total = static_cast<size_t>(size) + (framed ? kPacketHeaderSize : 0);
    if (framed) {
        if (m_send.size() < total) m_send.resize(total);
        WriteHeader(m_send.data(), size);
        if (size > 0) std::memcpy(m_send.data() + kPacketHeaderSize, data, static_cast<size_t>(size));
        out = m_send.data();
    }
    const int32_t result = SendTo(host, port, out, static_cast<int32_t>(total));
    return result == 0 ? static_cast<int64_t>(total) : result;
}

bool ovSocket::TakeCarry(const uint8_t** cursor, const uint8_t** end)
{
    if (m_carryCount == 0) return false;
    const size_t added = static_cast<size_t>(*end - *cursor);
    const size_t total = static_cast<size_t>(m_carryCount) + added;
    if (m_carry.size() < total) m_carry.resize(total);
    if (added > 0) std::memcpy(m_carry.data() + m_carryCount, *cursor, added);
    *cursor = m_carry.data();
    *end = m_carry.data() + total;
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
        if (left >= 16) return give(at, 16, 16);
        KeepInCarry(at, *end);
        *cursor = *end;
        return false;
    }
    if (stream && m_raw) return give(at, left, left);

    if (left >= kPacketHeaderSize) {
        const uint32_t magic = Net_ReadU32(at);
        const uint32_t headerSize = Net_ReadU32(at + 4);
        const uint64_t announced = Net_ReadU32(at + 8);
        bool valid = false;
        uint64_t total = 0;
        if (magic == kPacketMagic && headerSize == kPacketHeaderSize) {
            valid = true;
            total = kPacketHeaderSize + announced;
        } else if (magic == kDebugPacketMagic && headerSize == kDebugPacketHeaderSize) {
            valid = announced >= kPacketHeaderSize;
            total = announced;
        }
        if (valid && total <= left) {
            if (magic == kPacketMagic) return give(at + kPacketHeaderSize, static_cast<size_t>(announced), total);
            return give(at, total, total);
        }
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
    if (!stream) return give(at, left, left);
    KeepInCarry(at, *end);
    *cursor = *end;
    return false;
}
