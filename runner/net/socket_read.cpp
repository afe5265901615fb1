// Reading once per step: stream bytes into packets, datagrams in batches,
// exact-size reads for the handshake, and data events for game code.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/net/os_socket.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/net/network_events.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_client.h"

namespace {

constexpr int32_t kStreamGrowth = 16384;

// Where a step's datagrams are read to, several per call, one slot each
// (a slot holds the largest datagram). Every socket reads into it in turn
// on the main thread, under "SocketMutex"; a datagram's bytes are copied
// out (PostData) before the next read.
struct DatagramSlots {
    static constexpr size_t kSlotSize = 65536;
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kSlotSize * kOsDatagramBatch]};
    OsDatagram slots[kOsDatagramBatch];
    DatagramSlots()
    {
        for (int i = 0; i < kOsDatagramBatch; ++i) slots[i] = OsDatagram{bytes.get() + kSlotSize * i, kSlotSize, 0, {}};
    }
};

OsDatagram* Slots()
{
    static DatagramSlots s_slots;
    return s_slots.slots;
}

}  // namespace

bool ovSocket::ReadStream(ovServer* server, bool* gone)
{
    if (gone != nullptr) *gone = false;
    if (m_client != nullptr && m_owner == nullptr) return ReadWebSocketMessages();
    if (m_receive.empty()) return false;
    int32_t pending = BytesAvailable();
    if (pending <= 0) return false;
    const int64_t atStart = pending;
    int64_t filled = 0;
    while (pending > 0) {
        const int64_t room = static_cast<int64_t>(m_receive.size()) - filled;
        if (pending > room) m_receive.resize(static_cast<size_t>(filled + pending + kStreamGrowth));
        const int64_t count =
            Recv(m_receive.data() + filled, static_cast<int32_t>(static_cast<int64_t>(m_receive.size()) - filled), 0);
        if (count <= 0) break;
        filled += count;
        if (filled >= atStart) break;
        pending = BytesAvailable();
    }
    if (filled <= 0) return false;
    if (m_kind == SOCKET_KIND_WS && server != nullptr && m_state != SOCKET_STATE_AWAIT_UPGRADE)
        return ReadWebSocketFrames(server, filled, gone);

    const uint8_t* cursor = m_receive.data();
    const uint8_t* end = cursor + filled;
    const uint8_t* payload = nullptr;
    int32_t size = 0;
    while (UnpackPacket(&cursor, &end, &payload, &size)) {
        if (server == nullptr) {
            PostData(size, payload);
        } else if (!server->HandleData(this, payload, size)) {
            if (gone != nullptr) *gone = true;
            return true;
        }
    }
    if (m_dropConnection && server == nullptr) {
        // Nothing more will be read: the connection is closed.
        Close();
        m_receive.clear();
    }
    return true;
}

// Every datagram waiting, in the order they came, an empty one included
// (it delivers nothing): reading only while the system counts bytes
// pending would stop at an empty datagram and never read past it.
void ovSocket::ReadDatagrams()
{
    // A burst of one sender may then come in one slot: the runs of equal
    // datagrams a sender lets the system cut for it stay whole on their way in.
    if (!m_coalescingAsked) {
        m_coalescingAsked = true;
        OsSocket_SetCoalescedReceive(m_handle);
    }
    OsDatagram* slots = Slots();
    for (;;) {
        const int count = OsSocket_RecvDatagrams(m_handle, slots, kOsDatagramBatch, static_cast<int>(m_flags));
        for (int i = 0; i < count; ++i) {
            const auto* from = reinterpret_cast<const sockaddr*>(&slots[i].from);
            OsSocket_AddressToText(from, m_address, sizeof m_address);
            m_port = OsSocket_AddressPort(from);
            const size_t piece = slots[i].segment != 0 ? slots[i].segment : slots[i].length;
            size_t at = 0;
            do {
                const size_t length = std::min(piece, slots[i].length - at);
                ReadDatagram(slots[i].data + at, static_cast<int32_t>(length));
                at += length;
            } while (at < slots[i].length);
        }
        if (count < kOsDatagramBatch) break;
    }
}

void ovSocket::ReadDatagram(const uint8_t* datagram, int32_t length)
{
    const uint8_t* cursor = datagram;
    const uint8_t* end = cursor + length;
    if (m_reliable) {
        int32_t delivered = 0;
        cursor = Rely_Unpack(m_id, cursor, length, m_address, m_port, &delivered);
        end = cursor != nullptr ? cursor + delivered : nullptr;
    }
    const uint8_t* payload = nullptr;
    int32_t size = 0;
    if (cursor != nullptr && UnpackPacket(&cursor, &end, &payload, &size)) PostData(size, payload);
}

int32_t ovSocket::ReadExact(uint8_t* buffer, int32_t count)
{
    if (Socket_IsWebSocketKind(m_kind)) {
        const uint8_t* message = nullptr;
        int32_t size = 0;
        bool text = false;
        if (m_client == nullptr) return 0;
        if (!m_client->Receive(&message, &size, &text)) return 1;
        if (size != count) return 0;
        std::memcpy(buffer, message, static_cast<size_t>(count));
        return 2;
    }
    if (m_handle < 0) return 0;
    if (BytesAvailable() < count) return 1;
    return Recv(buffer, count, 0) == count ? 2 : 0;
}

void ovSocket::PostData(int32_t size, const uint8_t* data, int32_t messageType)
{
    if (data == nullptr) data = m_receive.data();
    if (g_RunnerOptions.networkDebug) {
        g_DebugConsole->Output("RCV : ");
        Socket_HexDump(data, size);
    }
    const int32_t buffer = Buffer_Create(size, BUFFER_FIXED, 1);
    IBuffer* bytes = Buffer_Get(buffer);
    if (bytes == nullptr) return;
    if (size > 0) std::memcpy(bytes->Data(), data, static_cast<size_t>(size));
    bytes->RaiseUsedSize(size);
    Network_PostDataEvent(m_id, buffer, size, messageType);
}
