#include "runner/net/rely.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "runner/core/checksums.h"
#include "runner/core/console.h"
#include "runner/core/hash_map.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

bool (*g_RelyLossFilter)(const uint8_t* datagram, int32_t size) = nullptr;

namespace rely {

// A datagram kept for resending. Entries are pooled: a freed one keeps its
// buffers for the next send, so a send allocates nothing once the pool
// holds as many entries as wait at once.
struct ResendEntry {
    uint32_t sequence = 0;
    std::vector<uint8_t> datagram;
    std::string host;
    uint32_t port = 0;
    int32_t socketId = -1;
    int64_t lastSend = 0;
    int32_t previous = -1;  // the queue's links, in sending order
    int32_t next = -1;
};

struct SequenceTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(uint32_t sequence) { return sequence; }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

struct Peer {
    std::string address;
    uint32_t port;
    int32_t socketId;
    uint32_t ring[kRelyRingSize];
    uint8_t firstUnacknowledged;
    uint8_t nextWrite;
    int64_t lastAck;
};

struct RelyState {
    uint32_t nextSequence = 1;
    std::vector<ResendEntry> entries;
    std::vector<int32_t> freeEntries;
    int32_t head = -1;
    int32_t tail = -1;
    int32_t queued = 0;
    // Each queued entry by its sequence number (one counter numbers every
    // datagram, so no two entries share one): an acknowledgement list finds
    // its entries without walking the queue.
    CHashMap<uint32_t, int32_t, SequenceTraits> bySequence{256};
    std::list<Peer> peers;  // in creation order
    std::vector<uint8_t> scratch;
};

// Inlined where it is used: each send asks for it several times.
[[gnu::always_inline]] inline RelyState& State()
{
    static RelyState state;
    return state;
}

uint32_t TakeSequence() { return State().nextSequence++; }

// The datagram's checksum over everything after the first word.
uint32_t Checksum(const uint8_t* datagram, int32_t length) { return CRC32_Buffer(datagram + 4, length - 4); }

// A datagram of the kind with its sequence number and body, checksum in place.
void Build(std::vector<uint8_t>* out, RelyKind kind, uint32_t sequence, const uint8_t* body, int32_t size)
{
    out->resize(static_cast<size_t>(kRelyHeaderSize + size));
    uint8_t* bytes = out->data();
    Net_WriteU32(bytes + 4, kind);  // the kind and its three zero bytes
    Net_WriteU32(bytes + 8, sequence);
    if (size > 0) std::memcpy(bytes + kRelyHeaderSize, body, static_cast<size_t>(size));
    Net_WriteU32(bytes, Checksum(bytes, static_cast<int32_t>(out->size())));
}

// The row's socket, or the server's listening socket for a server row.
ovSocket* SenderOf(int32_t socketId)
{
    const SocketSlot* slot = Socket_Slot(socketId);
    if (slot == nullptr || !slot->used) return nullptr;
    return slot->server != nullptr ? slot->server->m_listener : slot->socket;
}

// Sends the bytes as one unframed datagram from the row's socket, or the
// server's listening socket for a server row: bytes sent or negative.
int64_t SendBuffer(int32_t socketId, const char* host, uint32_t port, const std::vector<uint8_t>& datagram)
{
    ovSocket* socket = SenderOf(socketId);
    if (socket == nullptr) return -1;
    const auto size = static_cast<int32_t>(datagram.size());
    if (g_RelyLossFilter != nullptr && !g_RelyLossFilter(datagram.data(), size)) return size;
    return socket->SendDatagram(host, port, datagram.data(), size, false);
}

// A pooled entry, not yet queued.
int32_t TakeEntry()
{
    RelyState& state = State();
    if (state.freeEntries.empty()) {
        state.entries.emplace_back();
        return static_cast<int32_t>(state.entries.size() - 1);
    }
    const int32_t index = state.freeEntries.back();
    state.freeEntries.pop_back();
    return index;
}

void Append(int32_t index)
{
    RelyState& state = State();
    ResendEntry& entry = state.entries[static_cast<size_t>(index)];
    entry.previous = state.tail;
    entry.next = -1;
    if (state.tail >= 0)
        state.entries[static_cast<size_t>(state.tail)].next = index;
    else
        state.head = index;
    state.tail = index;
}

void Unlink(int32_t index)
{
    RelyState& state = State();
    ResendEntry& entry = state.entries[static_cast<size_t>(index)];
    if (entry.previous >= 0)
        state.entries[static_cast<size_t>(entry.previous)].next = entry.next;
    else
        state.head = entry.next;
    if (entry.next >= 0)
        state.entries[static_cast<size_t>(entry.next)].previous = entry.previous;
    else
        state.tail = entry.previous;
    entry.previous = entry.next = -1;
}

// Queues the entry, already built and sent once, at the tail.
void QueueResend(int32_t index, int32_t socketId, const char* host, uint32_t port, uint32_t sequence)
{
    RelyState& state = State();
    ResendEntry& entry = state.entries[static_cast<size_t>(index)];
    entry.sequence = sequence;
    // A pooled entry mostly served the same peer before.
    const char* text = host != nullptr ? host : "";
    if (entry.host != text) entry.host.assign(text);
    entry.port = port;
    entry.socketId = socketId;
    entry.lastSend = Network_NowUS();
    Append(index);
    state.bySequence.Insert(sequence, index);
    ++state.queued;
}

void Unqueue(int32_t index)
{
    RelyState& state = State();
    Unlink(index);
    state.bySequence.Delete(state.entries[static_cast<size_t>(index)].sequence);
    --state.queued;
    state.freeEntries.push_back(index);
}

void SendAcks(Peer& peer)
{
    const int32_t count = (peer.nextWrite - peer.firstUnacknowledged + kRelyRingSize) % kRelyRingSize;
    if (count == 0) return;
    RelyState& state = State();
    state.scratch.resize(static_cast<size_t>(count) * 4);
    for (int32_t i = 0; i < count; ++i)
        Net_WriteU32(state.scratch.data() + 4 * i, peer.ring[(peer.firstUnacknowledged + i) % kRelyRingSize]);
    const uint32_t sequence = TakeSequence();
    const int32_t index = TakeEntry();
    std::vector<uint8_t>& list = state.entries[static_cast<size_t>(index)].datagram;
    Build(&list, RELY_KIND_ACKS, sequence, state.scratch.data(), count * 4);
    SendBuffer(peer.socketId, peer.address.c_str(), peer.port, list);
    QueueResend(index, peer.socketId, peer.address.c_str(), peer.port, sequence);
    peer.firstUnacknowledged = peer.nextWrite;
    peer.lastAck = Network_NowUS();
}

void Acknowledged(uint32_t sequence)
{
    if (const int32_t* index = State().bySequence.Find(sequence); index != nullptr) Unqueue(*index);
}

}  // namespace rely

using namespace rely;

int32_t Rely_Send(int32_t socketId, const char* host, uint32_t port, const uint8_t* data, int32_t size)
{
    if (size < 0) size = 0;
    const uint32_t sequence = TakeSequence();
    const int32_t index = TakeEntry();
    std::vector<uint8_t>& datagram = State().entries[static_cast<size_t>(index)].datagram;
    Build(&datagram, RELY_KIND_RELIABLE, sequence, data, size);
    const int64_t sent = SendBuffer(socketId, host, port, datagram);
    // Kept whatever the send gave: one that failed to leave goes again with the resends.
    QueueResend(index, socketId, host, port, sequence);
    if (sent < kRelyHeaderSize + 1) return sent < 0 ? static_cast<int32_t>(sent) : -4;
    return static_cast<int32_t>(sent - kRelyHeaderSize);
}

const uint8_t* Rely_Unpack(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address,
                           uint32_t port, int32_t* payloadSize)
{
    *payloadSize = 0;
    // Too short for its header: nothing in it can be trusted.
    const bool sequenced =
        length >= kRelyUnreliableHeaderSize && (datagram[4] == RELY_KIND_RELIABLE || datagram[4] == RELY_KIND_ACKS);
    if (length < kRelyUnreliableHeaderSize || (sequenced && length < kRelyHeaderSize)) {
        g_DebugConsole->Output("RELY: short packet (%d bytes) from %s:%d, discarding!\n", length, address,
                               static_cast<int32_t>(port));
        return nullptr;
    }
    if (Checksum(datagram, length) != Net_ReadU32(datagram)) {
        g_DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address,
                               static_cast<int32_t>(port));
        return nullptr;
    }
    switch (datagram[4]) {
    case RELY_KIND_UNRELIABLE:
        *payloadSize = length - kRelyUnreliableHeaderSize;
        return datagram + kRelyUnreliableHeaderSize;
    case RELY_KIND_RELIABLE:
        if (!Rely_NoteReceived(socketId, address, port, Net_ReadU32(datagram + 8))) return nullptr;
        *payloadSize = length - kRelyHeaderSize;
        return datagram + kRelyHeaderSize;
    case RELY_KIND_ACKS:
        if (!Rely_NoteReceived(socketId, address, port, Net_ReadU32(datagram + 8))) return nullptr;
        for (int32_t at = kRelyHeaderSize; at + 4 <= length; at += 4) Acknowledged(Net_ReadU32(datagram + at));
        return nullptr;
    default:
        g_DebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address,
                               static_cast<int32_t>(port));
        return nullptr;
    }
}

bool Rely_NoteReceived(int32_t socketId, const char* address, uint32_t port, uint32_t sequence)
{
    auto& peers = State().peers;
    auto found = std::find_if(peers.begin(), peers.end(), [&](const Peer& peer) {
        return peer.socketId == socketId && peer.port == port && peer.address == address;
    });
    if (found != peers.end()) {
        if (std::find(std::begin(found->ring), std::end(found->ring), sequence) != std::end(found->ring)) {
            g_DebugConsole->Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(sequence), address,
                                   static_cast<int32_t>(port));
            return false;
        }
    } else {
        // Sequence numbers start at 1: a zeroed ring holds none of them.
        peers.push_back(Peer{address, port, socketId, {}, 0, 0, Network_NowUS()});
        found = std::prev(peers.end());
    }
    Peer& peer = *found;
    peer.ring[peer.nextWrite] = sequence;
    peer.nextWrite = static_cast<uint8_t>((peer.nextWrite + 1) % kRelyRingSize);
    const int32_t waiting = (peer.nextWrite - peer.firstUnacknowledged + kRelyRingSize) % kRelyRingSize;
    // One more would overwrite the oldest number not yet acknowledged.
    if (waiting == kRelyRingSize - 1) SendAcks(peer);
    return true;
}

void Rely_Update()
{
    RelyState& state = State();
    const int64_t now = Network_NowUS();
    for (Peer& peer : state.peers)
        if (now - peer.lastAck > kRelyAckIntervalUS) SendAcks(peer);

    // Due entries are sent again and move to the tail; the walk ends at the
    // first entry not yet due (or at the first one it moved).
    for (int32_t left = state.queued; left > 0 && state.head >= 0; --left) {
        const int32_t index = state.head;
        ResendEntry& entry = state.entries[static_cast<size_t>(index)];
        if (now - entry.lastSend <= kRelyResendIntervalUS) break;
        if (SendBuffer(entry.socketId, entry.host.c_str(), entry.port, entry.datagram) < 0) {
            Unqueue(index);
            continue;
        }
        entry.lastSend = now;
        Unlink(index);
        Append(index);
    }
}

void Rely_ForgetSocket(int32_t socketId)
{
    RelyState& state = State();
    for (int32_t index = state.head; index >= 0;) {
        const int32_t next = state.entries[static_cast<size_t>(index)].next;
        if (state.entries[static_cast<size_t>(index)].socketId == socketId) Unqueue(index);
        index = next;
    }
    state.peers.remove_if([socketId](const Peer& peer) { return peer.socketId == socketId; });
}

void Rely_Reset()
{
    RelyState& state = State();
    state.entries.clear();
    state.freeEntries.clear();
    state.head = state.tail = -1;
    state.queued = 0;
    state.bySequence.Clear();
    state.peers.clear();
    state.nextSequence = 1;
}

int32_t Rely_PendingResends() { return State().queued; }
