// The buffer table: chunked slots, reservation, creation and freeing.
#include "runner/buffers/buffer_table.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "runner/buffers/buffer.h"
#include "runner/core/error/error.h"
#include "runner/core/job_manager.h"
#include "runner/core/mutex.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

using Slot = std::atomic<IBuffer*>;

// Must stay 32 as long as SlotAt and Grow shift by 5 to find a chunk.
constexpr int32_t kFirstChunk = 32;
// Chunk 0 holds 32 slots and chunk k (k >= 1) 32 << (k - 1), so the table
// holds 32 << k slots once chunk k exists; 26 chunks reach 2^30 slots.
constexpr int32_t kChunkCount = 26;

// Chunks are added and never moved while the table grows, so slot references stay valid and
// lookups need no lock.
std::atomic<Slot*> s_chunks[kChunkCount];
std::atomic<int32_t> s_capacity{0};
// No slot below it is free (the scan for a free slot starts there).
int32_t s_firstFree = 0;

// A reserved slot holds this address, which is no buffer.
char s_reservationMark;
// Readers must compare with this mark before they use or delete a slot's pointer.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(&s_reservationMark);

// Work begun by Buffer_BeginWork and not yet ended; Buffer_FreeAll waits for it to reach zero.
std::atomic<int32_t> s_workInFlight{0};
std::atomic<bool> s_closing{false};

// The sizes run 32, 32, 64, 128 and so on. From chunk 1 on, a chunk's size is also its first
// index, which SlotAt relies on.
int32_t ChunkSize(int32_t chunk) { return chunk == 0 ? kFirstChunk : kFirstChunk << (chunk - 1); }

// The slot of an index inside the capacity.
Slot& SlotAt(int32_t index)
{
    if (index < kFirstChunk) return s_chunks[0].load(std::memory_order_acquire)[index];
    // Index 100 gives 100 >> 5 = 3, whose bit width is 2: chunk 2 starts at 64, so the slot is 36
    // within it.
    const int32_t chunk = std::bit_width(static_cast<uint32_t>(index) >> 5);
    return s_chunks[chunk].load(std::memory_order_acquire)[index - ChunkSize(chunk)];
}

bool InTable(int32_t index) { return index >= 0 && index < s_capacity.load(std::memory_order_acquire); }

// Adds the next chunk; false when the table is at its largest or memory ran out.
bool Grow()
{
    // A relaxed load is enough, because the capacity changes only under the allocation lock, which
    // the caller must hold.
    const int32_t capacity = s_capacity.load(std::memory_order_relaxed);
    const int32_t chunk = capacity == 0 ? 0 : std::bit_width(static_cast<uint32_t>(capacity) >> 5);
    if (chunk >= kChunkCount) return false;
    auto* slots = new (std::nothrow) Slot[static_cast<size_t>(ChunkSize(chunk))];
    if (slots == nullptr) return false;
    for (int32_t i = 0; i < ChunkSize(chunk); ++i) slots[i].store(nullptr, std::memory_order_relaxed);
    s_chunks[chunk].store(slots, std::memory_order_release);
    // Published after the chunk pointer: a reader that sees the new capacity also sees the chunk.
    // The other way round, it could index a null chunk.
    s_capacity.store(capacity + ChunkSize(chunk), std::memory_order_release);
    return true;
}

void NoteFree(int32_t index)
{
    // Keeps the rule that no slot below s_firstFree is free; without it the scan would miss this
    // slot. The caller holds the allocation lock.
    if (index < s_firstFree) s_firstFree = index;
}

void DestroyAll()
{
    const int32_t capacity = s_capacity.load(std::memory_order_acquire);
    for (int32_t i = 0; i < capacity; ++i) {
        // The slot is emptied before the buffer is deleted, so later lookups find null. The
        // reservation mark is cleared too, but it is not an object to delete.
        IBuffer* buffer = SlotAt(i).exchange(nullptr, std::memory_order_acq_rel);
        if (buffer != nullptr && buffer != kReserved) delete buffer;
    }
    s_firstFree = 0;
}

}  // namespace

Mutex* Buffer_AllocLock()
{
    // Made on first use and never destroyed, so it still works during static destruction.
    static Mutex* lock = new Mutex("Buffer_Alloc");
    return lock;
}

Mutex* Runner_MainLock()
{
    static Mutex* lock = new Mutex("g_pBufferMutex");
    return lock;
}

// Counts slots, free and reserved ones included, so a valid index is below it but need not name a
// buffer.
int32_t Buffer_Count() { return s_capacity.load(std::memory_order_acquire); }

// References of this kind are valid below the table's slot count (is_ref_valid, handle_parse).
[[maybe_unused]] static const bool s_bufferRefsHooked =
    (g_RefValidityHooks.count[REF_COUNT_BUFFER] = Buffer_Count, true);

// Reserves a slot and returns its index, or -1 when the table cannot grow. The caller must finish
// with Buffer_Store or Buffer_Unreserve, or the slot stays taken while Buffer_Get reports no
// buffer there.
int32_t Buffer_AllocSlot()
{
    MutexLock hold(*Buffer_AllocLock());
    const int32_t capacity = s_capacity.load(std::memory_order_relaxed);
    for (int32_t i = s_firstFree; i < capacity; ++i) {
        IBuffer* expected = nullptr;
        if (SlotAt(i).compare_exchange_strong(expected, kReserved, std::memory_order_acq_rel)) {
            s_firstFree = i + 1;
            return i;
        }
    }
    if (!Grow()) return -1;
    // The old capacity is the first index of the new chunk: a full table of 32 slots hands out 32.
    SlotAt(capacity).store(kReserved, std::memory_order_release);
    s_firstFree = capacity + 1;
    return capacity;
}

void Buffer_Store(int32_t index, IBuffer* buffer)
{
    MutexLock hold(*Buffer_AllocLock());
    if (InTable(index)) SlotAt(index).store(buffer, std::memory_order_release);
}

void Buffer_Unreserve(int32_t index)
{
    MutexLock hold(*Buffer_AllocLock());
    if (!InTable(index)) return;
    IBuffer* expected = kReserved;
    // The exchange succeeds only on a reservation, so a buffer already stored in the slot is left
    // in place.
    if (SlotAt(index).compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) NoteFree(index);
}

// Takes no lock and counts no user: the pointer is good only until the buffer is deleted.
IBuffer* Buffer_Get(int32_t index)
{
    if (!InTable(index)) return nullptr;
    IBuffer* buffer = SlotAt(index).load(std::memory_order_acquire);
    return buffer == kReserved ? nullptr : buffer;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) {
        Error_Show(
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
            "buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = type == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(size, type, alignment))
                                          : new Buffer_Standard(size, type, alignment);
    // Checked before a slot is taken, so a failed allocation leaves nothing to undo in the table.
    if (!buffer->Valid()) {
        delete buffer;
        return -1;
    }
    const int32_t index = Buffer_AllocSlot();
    if (index < 0) {
        delete buffer;
        return -1;
    }
    Buffer_Store(index, buffer);
    return index;
}

// With `ownsMemory` the new buffer takes the block over, except for the fast type, which writes
// the bytes into a block of its own and ignores the flag. On -1 the memory is still the caller's.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool ownsMemory, int32_t type, int32_t alignment)
{
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER || size < 0) return -1;
    IBuffer* buffer;
    if (type == BUFFER_FAST) {
        buffer = new Buffer_Fast(size, type, alignment);
        if (!buffer->Valid()) {
            delete buffer;
            return -1;
        }
        buffer->WriteArray(BUFFER_U8, static_cast<const uint8_t*>(memory), size);
    } else {
        buffer = new Buffer_Standard();
        buffer->InitOverMemory(static_cast<uint8_t*>(memory), size, type, alignment, ownsMemory);
    }
    // The given bytes all count as used from the start.
    buffer->RaiseUsedSize(size);
    const int32_t index = Buffer_AllocSlot();
    if (index < 0) {
        // The caller's memory stays the caller's when no buffer took it.
        if (type != BUFFER_FAST) buffer->InitEmpty();
        delete buffer;
        return -1;
    }
    Buffer_Store(index, buffer);
    return index;
}

// Frees without looking at asyncUsers, unlike Buffer_Delete.
void Buffer_Free(int32_t index)
{
    MutexLock hold(*Buffer_AllocLock());
    if (!InTable(index)) return;
    IBuffer* buffer = SlotAt(index).load(std::memory_order_acquire);
    if (buffer == nullptr || buffer == kReserved) return;
    SlotAt(index).store(nullptr, std::memory_order_release);
    NoteFree(index);
    delete buffer;
}

int32_t Buffer_Delete(int32_t index)
{
    MutexLock hold(*Buffer_AllocLock());
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return 0;
    // Background users still need the buffer, so it stays and their number is returned; 0 means it
    // is gone or was never there.
    if (buffer->asyncUsers > 0) return buffer->asyncUsers;
    SlotAt(index).store(nullptr, std::memory_order_release);
    NoteFree(index);
    delete buffer;
    return 0;
}

bool Buffer_BeginWork()
{
    if (s_closing.load(std::memory_order_acquire)) return false;
    s_workInFlight.fetch_add(1, std::memory_order_acq_rel);
    // Tested again after counting, because a shutdown may begin between the first test and the
    // count. On false the count is already taken back, so the caller must not call Buffer_EndWork.
    if (s_closing.load(std::memory_order_acquire)) {
        s_workInFlight.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    return true;
}

// Call exactly once for each Buffer_BeginWork that returned true.
void Buffer_EndWork() { s_workInFlight.fetch_sub(1, std::memory_order_acq_rel); }

void Buffer_FreeAll()
{
    // New work is turned away, begun work finishes (main-thread jobs run
    // here meanwhile), and only then do the buffers go.
    s_closing.store(true, std::memory_order_release);
    while (s_workInFlight.load(std::memory_order_acquire) > 0) {
        // Begun work may be waiting for a main-thread job; if those did not run here, the loop
        // could wait forever.
        if (g_pJobManager != nullptr) JobManager_RunMainThreadJobs(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        MutexLock hold(*Buffer_AllocLock());
        DestroyAll();
    }
    // Opened again, so buffers can be created and worked on after a full clear.
    s_closing.store(false, std::memory_order_release);
}

bool Buffer_GetBytes(int32_t buffer, const uint8_t** bytes, int32_t* size)
{
    const IBuffer* found = Buffer_Get(buffer);
    if (found == nullptr) return false;
    *bytes = found->Data();
    *size = found->Size();
    return true;
}

int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* capacity)
{
    const int32_t slots = Buffer_Count();
    int32_t live = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < slots; ++i) {
        // Reserved slots read as null and are not counted as live.
        if (Buffer_Get(i) == nullptr) continue;
        ++live;
        last = i;
    }
    // Either pointer may be null; with no live buffer the last index is -1.
    if (lastIndex != nullptr) *lastIndex = last;
    if (capacity != nullptr) *capacity = slots;
    return live;
}

int32_t Buffer_WriteBytesAt(int32_t index, const uint8_t* bytes, int32_t count)
{
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        Error_Show("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(BUFFER_U8, bytes, count);
}

int32_t Buffer_WriteValueAt(int32_t index, int32_t dataType, const RValue* value)
{
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        Error_Show("Illegal Buffer Index %d", index);
        return -1;
    }
    // `index` names the buffer and not a place in it: the value goes to the buffer's current
    // position.
    return buffer->Write(dataType, value);
}

void Buffer_ReleaseTable()
{
    // Comes before the lock and the chunk removal, since it walks the slots to delete the buffers
    // and takes the lock itself.
    Buffer_FreeAll();
    MutexLock hold(*Buffer_AllocLock());
    // Set to zero before the chunks go, so later lookups fail the range test and do not reach a
    // deleted chunk.
    s_capacity.store(0, std::memory_order_release);
    for (std::atomic<Slot*>& chunk : s_chunks) delete[] chunk.exchange(nullptr, std::memory_order_acq_rel);
    s_firstFree = 0;
}
