/*
 * Turns network happenings into asynchronous events: a poster fills a map with keys and values and
 * queues it under the network sub-type. Connection events build their maps from name and value
 * pairs, while data events reuse a shared set of key strings and hand their buffer to the queue
 * along with the map. Data and connect-result events look up address and port in the socket table,
 * so the row must still be in use when they are posted. Datagram sends by table id also pass
 * through here, under the socket mutex.
 */
#include "runner/net/network_events.h"

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/mutex.h"
#include "runner/core/value/value.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/rely.h"
#include "runner/net/socket_table.h"

namespace {

// Going through int64_t keeps both a negative id such as -1 and the full uint32_t range exact, and
// a double holds either without rounding.
double EventNumber(int64_t value) { return static_cast<double>(value); }

// The socket whose address and port an event reports: a server row speaks
// through its listening socket.
const ovSocket* Reporter(int32_t id)
{
    // A datagram server's listener carries the address and port of the latest sender, stored there
    // by ovServer::ProcessDatagrams before it handles the packet. Callers must cope with null for
    // a row not in use.
    const SocketSlot* slot = Socket_Slot(id);
    if (slot == nullptr || !slot->used) return nullptr;
    if (slot->server != nullptr) return slot->server->m_listener;
    return slot->socket;
}

constexpr int32_t kDataKeyCount = 7;

// The keys of a data event in their order, made once and shared by every
// data event's map rather than copied for each packet. Data events are made
// and their maps destroyed on the main thread only (the step's network pass
// and asynchronous phase), which their shared counts rely on.
struct DataEventKeys {
    RValue withMessageType[kDataKeyCount];
    // The same keys without "message_type", so that events without a message type have no such key
    // at all.
    RValue plain[kDataKeyCount - 1];
};

const DataEventKeys& DataKeys()
{
    // Built on the first data event and kept from then on.
    static const DataEventKeys keys = [] {
        DataEventKeys made{};
        const char* const names[kDataKeyCount] = {"type", "id", "size", "ip", "port", "message_type", "buffer"};
        for (int32_t i = 0; i < kDataKeyCount; ++i) RValue_InitString(&made.withMessageType[i], names[i]);
        // Skips key 5, "message_type": plain[4] takes key 4, "port", and plain[5] takes key 6,
        // "buffer".
        for (int32_t i = 0; i < kDataKeyCount - 1; ++i)
            RValue_CopyConstruct(&made.plain[i], &made.withMessageType[i < 5 ? i : i + 1]);
        return made;
    }();
    return keys;
}

}  // namespace

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, uint32_t port, uint32_t otherPort, const char* ip,
                              bool connected)
{
    const DsMapPair pairs[] = {
        {"type", EventNumber(connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT), nullptr},
        {"id", EventNumber(serverId), nullptr},
        {"socket", EventNumber(socketId), nullptr},
        {"port", EventNumber(port), nullptr},
        {"other_port", EventNumber(otherPort), nullptr},
        {"ip", 0.0, ip != nullptr ? ip : ""},
    };
    AsyncEvent_Post(DsMap_CreateFromPairArray(pairs, 6), kNetworkEventSubtype);
}

// Values are laid out in the order of the shared keys, so a change to either order must be made in
// both. A row that is no longer in use still gives an event, with an empty address and port 0.
void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size, int32_t messageType)
{
    const ovSocket* socket = Reporter(socketId);
    const DataEventKeys& keys = DataKeys();
    RValue values[kDataKeyCount]{};
    RValue_InitReal(&values[0], EventNumber(NETWORK_EVENT_DATA));
    RValue_InitReal(&values[1], EventNumber(socketId));
    RValue_InitReal(&values[2], EventNumber(size));
    RValue_InitString(&values[3], socket != nullptr ? socket->m_address : "");
    RValue_InitReal(&values[4], EventNumber(socket != nullptr ? socket->m_port : 0));
    RValue_InitReal(&values[5], EventNumber(messageType));
    RValue_InitRefTyped(&values[6], REFTYPE_BUFFER, buffer);
    int32_t map = -1;
    if (messageType != 0) {
        map = DsMap_CreateFromValues(keys.withMessageType, values, kDataKeyCount);
    } else {
        // The plain keys have "buffer" at index 5, so the reference replaces the message type
        // there and only six values are passed.
        values[5] = values[6];
        map = DsMap_CreateFromValues(keys.plain, values, kDataKeyCount - 1);
    }
    // Only the address is a string; it has to outlive both ways of building the map.
    RValue_Release(&values[3]);
    AsyncEvent_PostWithBuffer(map, buffer, kNetworkEventSubtype);
}

void Network_PostConnectResult(int32_t socketId, bool succeeded)
{
    const ovSocket* socket = Reporter(socketId);
    const DsMapPair pairs[] = {
        {"type", EventNumber(NETWORK_EVENT_CONNECT_RESULT), nullptr},
        {"socket", EventNumber(socketId), nullptr},
        {"id", EventNumber(socketId), nullptr},
        {"succeeded", succeeded ? 1.0 : 0.0, nullptr},
        {"ip", 0.0, socket != nullptr ? socket->m_address : ""},
        {"port", EventNumber(socket != nullptr ? socket->m_port : 0), nullptr},
    };
    AsyncEvent_Post(DsMap_CreateFromPairArray(pairs, 6), kNetworkEventSubtype);
}

int32_t Network_SendUDP(int32_t socketId, const char* host, uint32_t port, int32_t buffer, int32_t size,
                        bool framed)
{
    // The UDP built-ins call in without the lock. Holding it from the lookup to the end of the
    // send keeps the row and its socket in step.
    MutexLock lock(Socket_Mutex());
    const SocketSlot* slot = Socket_Slot(socketId);
    IBuffer* bytes = Buffer_Get(buffer);
    if (slot == nullptr || !slot->used || bytes == nullptr) return -1;
    ovSocket* socket = slot->server != nullptr ? slot->server->m_listener : slot->socket;
    if (socket == nullptr) return -1;
    // Never more than the buffer holds.
    if (size > bytes->Size()) size = bytes->Size();
    // With a 100-byte buffer, a size of 250 has become 100 and a size of -5 becomes 0 here.
    if (size < 0) size = 0;
    // Reliable delivery needs the engine header, so an unframed send goes out as a plain datagram
    // even on a reliable socket.
    if (framed && socket->m_reliable) return Rely_Send(socketId, host, port, bytes->Data(), size);
    return static_cast<int32_t>(socket->SendDatagram(host, port, bytes->Data(), size, framed));
}
