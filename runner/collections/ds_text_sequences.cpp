// The text forms of stacks, queues and priority queues.
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/collections/ds_text.h"
#include "runner/collections/ds_values.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

namespace {

// Reads a value and stores a copy of it, the proxy made when the value needs one.
void ReadInto(RValue* slot, CStream* stream, int32_t mode, DS_GCProxy** proxy, int32_t kind, void* structure)
{
    RValue read;
    RValue_InitUndefined(&read);
    ReadValue(&read, stream, mode);
    // The proxy has to exist before the scope below takes it. It is made at the first value that
    // needs one, and later reads reuse it.
    if (*proxy == nullptr && DsValue_NeedsProxy(&read)) DsProxy_Attach(proxy, kind, structure);
    {
        DsStoreScope store(*proxy);
        DsValue_Store(slot, &read);
    }
    RValue_Release(&read);
}

}  // namespace

char* CDS_Stack::WriteText() const
{
    // A starting size, not a limit: ten items ask for 16 + 10 * 12 = 136 bytes, and long strings
    // make the stream grow.
    CStream stream(DsText_Capacity(m_count));
    DsText_Begin(&stream, DS_TEXT_STACK);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(&stream, &m_pItems[i]);
    return DsText_Finish(&stream);
}

bool CDS_Stack::ReadText(const char* text, bool legacy)
{
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_STACK, legacy);
    if (mode < 0) return false;
    const int32_t count = stream.ReadInt32();
    DsTextPositions positions;
    // Refuses a negative count or a failed allocation while the stack still holds its old items,
    // so a rejected text changes nothing.
    if (!positions.Make(count)) return false;
    Clear();
    m_pItems = positions.Take();
    m_capacity = count;
    m_count = count;
    // Short data is no failure: with a count of 5 and two values present, positions 2 to 4 stay
    // zero-filled and still count as items.
    for (int32_t i = 0; i < count && !DsText_Spent(&stream); ++i)
        ReadInto(&m_pItems[i], &stream, mode, &m_pProxy, DS_KIND_STACK, this);
    return true;
}

char* CDS_Queue::WriteText() const
{
    CStream stream(DsText_Capacity(m_capacity));
    DsText_Begin(&stream, DS_TEXT_QUEUE);
    stream.WriteInt32(m_tail);
    stream.WriteInt32(m_head);
    stream.WriteInt32(m_capacity);
    // Writes the whole storage, not just head to tail, so that both counters still point at the
    // right positions when read back.
    for (int32_t i = 0; i < m_capacity; ++i) WriteValue(&stream, &m_pItems[i]);
    return DsText_Finish(&stream);
}

bool CDS_Queue::ReadText(const char* text, bool legacy)
{
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_QUEUE, legacy);
    if (mode < 0) return false;
    const int32_t tail = stream.ReadInt32();
    const int32_t head = stream.ReadInt32();
    const int32_t capacity = stream.ReadInt32();
    // Counters that put the live range outside the positions would have the
    // queue read and write past its storage.
    if (head < 0 || head > tail || tail > capacity) return false;
    DsTextPositions positions;
    if (!positions.Make(capacity)) return false;
    Clear();
    MM_Free(m_pItems);
    m_pItems = positions.Take();
    m_allocated = capacity;
    m_capacity = capacity;
    m_head = head;
    m_tail = tail;
    for (int32_t i = 0; i < capacity && !DsText_Spent(&stream); ++i) {
        RValue* slot = &m_pItems[i];
        // Positions outside the live range are read as well: the values follow one another in the
        // stream, and skipping one would misplace the rest.
        ReadInto(slot, &stream, mode, &m_pProxy, DS_KIND_QUEUE, this);
        // Outside the live range a position holds nothing counted.
        if ((i < head || i >= tail) && RValue_IsCounted(RValue_Kind(slot))) {
            // With head 1, tail 3 and capacity 4, a string read into position 0 or 3 is released
            // here and replaced by 0.0; a plain number there stays.
            RValue_Free(slot);
            RValue_InitReal(slot, 0.0);
        }
    }
    return true;
}

char* CDS_Priority::WriteText() const
{
    // Two values per entry; widening before the doubling keeps a large count from overflowing 32
    // bits.
    CStream stream(DsText_Capacity(static_cast<int64_t>(m_count) * 2));
    DsText_Begin(&stream, DS_TEXT_PRIORITY);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(&stream, &m_pPriorities[i]);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(&stream, &m_pValues[i]);
    return DsText_Finish(&stream);
}

bool CDS_Priority::ReadText(const char* text, bool legacy)
{
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_PRIORITY, legacy);
    if (mode < 0) return false;
    const int32_t count = stream.ReadInt32();
    DsTextPositions values;
    DsTextPositions priorities;
    // Both blocks are secured before the clear; if the second fails, the first is freed on return
    // and the old entries remain.
    if (!values.Make(count) || !priorities.Make(count)) return false;
    Clear();
    m_pValues = values.Take();
    m_pPriorities = priorities.Take();
    m_valueCapacity = count;
    m_priorityCapacity = count;
    m_count = count;
    for (int32_t i = 0; i < count && !DsText_Spent(&stream); ++i)
        ReadInto(&m_pPriorities[i], &stream, mode, &m_pProxy, DS_KIND_PRIORITY, this);
    // Priorities come first in the data, so a short text loses values first: count 3 with four
    // values present fills every priority but only position 0 here.
    for (int32_t i = 0; i < count && !DsText_Spent(&stream); ++i)
        ReadInto(&m_pValues[i], &stream, mode, &m_pProxy, DS_KIND_PRIORITY, this);
    return true;
}
