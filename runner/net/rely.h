// Reliable datagrams: framed datagrams a socket sends with reliable
// datagrams on carry a checksum, a kind and a sequence number; the sender
// keeps each one and sends it again every 3 seconds until the receiver's
// acknowledgement list names it, and the receiver drops copies it has seen.
// Acknowledgement lists are reliable datagrams themselves.
//
// Datagram (little-endian): u32 CRC-32 (CRC32_Buffer) of every byte from
// offset 4; u8 kind (0 unreliable data, 1 reliable data, 2 acknowledgement
// list); 3 zero bytes; then kind 0's data, or a u32 sequence number followed
// by kind 1's payload or kind 2's u32 sequence numbers.
//
// Process-wide state, touched only under "SocketMutex".
#pragma once

#include <cstdint>

enum RelyKind : uint8_t {
    RELY_KIND_UNRELIABLE = 0,
    RELY_KIND_RELIABLE = 1,
    RELY_KIND_ACKS = 2,
};

constexpr int32_t kRelyHeaderSize = 12;
constexpr int32_t kRelyUnreliableHeaderSize = 8;
constexpr int32_t kRelyRingSize = 255;
constexpr int64_t kRelyAckIntervalUS = 1000000;
constexpr int64_t kRelyResendIntervalUS = 3000000;

// Sends `size` bytes as one reliable datagram from the socket's row (a
// server row through its listening socket) and keeps it for resending:
// the payload size, or a negative result.
int32_t Rely_Send(int32_t socketId, const char* host, uint32_t port, const uint8_t* data, int32_t size);
// A received datagram: the payload to deliver (inside the datagram) and
// its size, or null when nothing is to be delivered (corrupt, too short,
// a duplicate, an acknowledgement list or an unknown kind).
const uint8_t* Rely_Unpack(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address,
                           uint32_t port, int32_t* payloadSize);
// True when the sequence number is new from that peer on that socket.
bool Rely_NoteReceived(int32_t socketId, const char* address, uint32_t port, uint32_t sequence);
// The timers, once per step: acknowledgement lists and resends.
void Rely_Update();

// A freed socket's queued resends and peer records go with it, so that a
// later socket in the same row starts afresh.
void Rely_ForgetSocket(int32_t socketId);
// Everything forgotten, the sequence counter back at 1.
void Rely_Reset();

// Datagrams waiting for an acknowledgement (for tests and benchmarks).
int32_t Rely_PendingResends();

// Decides whether an outgoing reliable datagram really leaves: a datagram it
// refuses counts as sent and is lost on the way. Null lets every one go.
// Tests and benchmarks set it to lose datagrams on purpose.
extern bool (*g_RelyLossFilter)(const uint8_t* datagram, int32_t size);
