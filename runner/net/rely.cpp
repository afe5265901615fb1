#include "runner/net/rely.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>

#include "platform/net/os_socket.h"
#include "runner/core/checksums.h"
#include "runner/core/console.h"
#include "runner/net/net_bytes.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"

bool (*g_RelyLossFilter)(const uint8_t* datagram, int32_t size) = nullptr;

namespace rely {

struct ResendEntry {
    uint32_t sequence;
    std::vector<uint8_t> datagram;
    std::string host;
    uint32_t port;
    int32_t socketId;
    int64_t lastSend;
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
    std::list<ResendEntry> resends;  // in sending order
    // Each queued entry by its sequence number (one counter numbers every
    // datagram, so no two entries share one): an acknowledgement list finds
    // its entries without walking the queue.
    std::unordered_map<uint32_t, std::list<ResendEntry>::iterator> bySequence;
    std::list<Peer> peers;  // in creation order
    std::vector<uint8_t> scratch;
    // Reliable datagrams held for the next push (Rely_Send), in sending
    // order, their bytes one after another in heldBytes; and the sockets
    // that sent one on its own since the last push.
    struct Held {
        int32_t socketId;
        size_t at;
        size_t length;
        sockaddr_in6 to;
    };
    std::vector<Held> held;
    std::vector<uint8_t> heldBytes;
    std::vector<OsOutDatagram> batch;
    std::bitset<kSocketTableSize> sentAlone;
    // Sockets with a held datagram the system refused at a push: it had
    // counted as sent, so the socket's next send answers with the failure.
    std::bitset<kSocketTableSize> heldRefused;
};

// What a datagram's send answers when the system refuses it (ovSocket::SendTo).
constexpr int64_t kSendRefused = -2;

RelyState& State()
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
    out->assign(static_cast<size_t>(kRelyHeaderSize + size), 0);
    uint8_t* bytes = out->data();
    bytes[4] = kind;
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

// Keeps the datagram to go out at the next push: false (and nothing kept)
// when the host does not resolve, which the send reports as now.
bool Hold(int32_t socketId, const char* host, uint32_t port, const std::vector<uint8_t>& datagram)
{
    sockaddr_in6 to{};
    int code = 0;
    if (!OsSocket_Resolve(host, &to, &code)) return false;
    to.sin6_port = htons(static_cast<uint16_t>(port));
    RelyState& state = State();
    const auto size = static_cast<int32_t>(datagram.size());
    // Lost on the way: it counts as sent and never leaves.
    if (g_RelyLossFilter != nullptr && !g_RelyLossFilter(datagram.data(), size)) return true;
    state.held.push_back(RelyState::Held{socketId, state.heldBytes.size(), datagram.size(), to});
    state.heldBytes.insert(state.heldBytes.end(), datagram.begin(), datagram.end());
    Socket_NoteHeld();
    return true;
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

void QueueResend(int32_t socketId, const char* host, uint32_t port, std::vector<uint8_t>&& datagram, uint32_t sequence)
{
    RelyState& state = State();
    state.resends.push_back(
        ResendEntry{sequence, std::move(datagram), host != nullptr ? host : "", port, socketId, Network_NowUS()});
    state.bySequence[sequence] = std::prev(state.resends.end());
}

void Unqueue(std::list<ResendEntry>::iterator entry)
{
    RelyState& state = State();
    state.bySequence.erase(entry->sequence);
    state.resends.erase(entry);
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
    std::vector<uint8_t> list;
    Build(&list, RELY_KIND_ACKS, sequence, state.scratch.data(), count * 4);
    SendBuffer(peer.socketId, peer.address.c_str(), peer.port, list);
    QueueResend(peer.socketId, peer.address.c_str(), peer.port, std::move(list), sequence);
    peer.firstUnacknowledged = peer.nextWrite;
    peer.lastAck = Network_NowUS();
}

void Acknowledged(uint32_t sequence)
{
    const auto& index = State().bySequence;
    if (const auto found = index.find(sequence); found != index.end()) Unqueue(found->second);
}

}  // namespace rely

using namespace rely;

int32_t Rely_Send(int32_t socketId, const char* host, uint32_t port, const uint8_t* data, int32_t size)
{
    if (size < 0) size = 0;
    const uint32_t sequence = TakeSequence();
    std::vector<uint8_t> datagram;
    Build(&datagram, RELY_KIND_RELIABLE, sequence, data, size);
    // The first after a push goes at once and answers as its send did; the
    // ones that follow it go out together at the next push and count as
    // sent whole until then: one the system refuses there makes the next
    // send answer with the failure. Each is queued for resending whatever
    // its send gives, so one that fails to leave still arrives.
    RelyState& state = State();
    int64_t sent = static_cast<int64_t>(datagram.size());
    const bool inTable = socketId >= 0 && socketId < kSocketTableSize;
    const bool alone = !inTable || !state.sentAlone[socketId];
    if (alone || SenderOf(socketId) == nullptr || !Hold(socketId, host, port, datagram)) {
        sent = SendBuffer(socketId, host, port, datagram);
        if (inTable && alone && sent == static_cast<int64_t>(datagram.size())) {
            state.sentAlone[socketId] = true;
            Socket_NoteHeld();
        }
    }
    if (inTable && state.heldRefused[socketId]) {
        state.heldRefused[socketId] = false;
        if (sent >= 0) sent = kSendRefused;
    }
    QueueResend(socketId, host, port, std::move(datagram), sequence);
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
    auto& resends = state.resends;
    size_t left = resends.size();
    while (left-- > 0 && !resends.empty()) {
        ResendEntry& entry = resends.front();
        if (now - entry.lastSend <= kRelyResendIntervalUS) break;
        if (SendBuffer(entry.socketId, entry.host.c_str(), entry.port, entry.datagram) < 0) {
            Unqueue(resends.begin());
            continue;
        }
        entry.lastSend = now;
        resends.splice(resends.end(), resends, resends.begin());
    }
}

void Rely_PushHeld()
{
    RelyState& state = State();
    state.sentAlone.reset();
    size_t from = 0;
    while (from < state.held.size()) {
        // A run of datagrams from one socket goes in one call.
        const int32_t socketId = state.held[from].socketId;
        size_t to = from;
        state.batch.clear();
        for (; to < state.held.size() && state.held[to].socketId == socketId; ++to) {
            const RelyState::Held& held = state.held[to];
            state.batch.push_back(OsOutDatagram{state.heldBytes.data() + held.at, held.length, held.to});
        }
        ovSocket* socket = SenderOf(socketId);
        size_t done = 0;
        while (socket != nullptr && done < state.batch.size()) {
            const int taken =
                OsSocket_SendDatagrams(socket->m_handle, state.batch.data() + done,
                                       static_cast<int>(state.batch.size() - done), static_cast<int>(socket->m_flags));
            // Those before the one the system stopped at went; the next call
            // starts with it and tells whether it is refused.
            if (taken > 0) {
                done += static_cast<size_t>(taken);
                continue;
            }
            // Refused: it goes again with the resends, and the failure is the
            // answer of the socket's next send, as it would have been this
            // send's had it gone at once.
            Socket_PrintLastError();
            state.heldRefused[static_cast<size_t>(socketId)] = true;
            ++done;
        }
        from = to;
    }
    state.held.clear();
    state.heldBytes.clear();
}

void Rely_ForgetSocket(int32_t socketId)
{
    RelyState& state = State();
    // Sent before it goes, as they would have been had they not waited.
    const auto its = [socketId](const RelyState::Held& held) { return held.socketId == socketId; };
    if (std::any_of(state.held.begin(), state.held.end(), its)) Rely_PushHeld();
    if (socketId >= 0 && socketId < kSocketTableSize) {
        state.sentAlone[socketId] = false;
        state.heldRefused[socketId] = false;
    }
    for (auto entry = state.resends.begin(); entry != state.resends.end();) {
        const auto next = std::next(entry);
        if (entry->socketId == socketId) Unqueue(entry);
        entry = next;
    }
    state.peers.remove_if([socketId](const Peer& peer) { return peer.socketId == socketId; });
}

void Rely_Reset()
{
    RelyState& state = State();
    state.resends.clear();
    state.bySequence.clear();
    state.held.clear();
    state.heldBytes.clear();
    state.sentAlone.reset();
    state.heldRefused.reset();
    state.peers.clear();
    state.nextSequence = 1;
}

int32_t Rely_PendingResends() { return static_cast<int32_t>(State().resends.size()); }
