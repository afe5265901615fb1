// The buffer table: every buffer game code or the runner makes, known by its
// index there. Indexes are reused: a new buffer takes the lowest free slot.
//
// The table grows in chunks (32 slots, then as many again at each growth:
// 64, 128, ...) that never move and are never freed while the process runs,
// so Buffer_Get takes no lock and is safe from any thread. Changes to the
// table (reserving, storing, emptying slots) go through "Buffer_Alloc".
#pragma once

#include <cstdint>

class IBuffer;
class Mutex;
struct RValue;

// Reserves the lowest free slot (its index; -1 when the table cannot grow).
// The slot reads as empty until Buffer_Store fills it or Buffer_Unreserve
// gives it back.
int32_t Buffer_AllocSlot();
void Buffer_Store(int32_t index, IBuffer* buffer);
void Buffer_Unreserve(int32_t index);
// A buffer with its own cleared memory: types 0 to 4 (3 is the byte-only
// kind). -1, with nothing reserved, for an unknown type (reported) or when
// the memory cannot be had.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer over the caller's memory, no copy (freed with the buffer when
// `ownsMemory`); the byte-only type copies the memory in instead. The used
// size is the size. -1 for an unknown type.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool ownsMemory, int32_t type, int32_t alignment);
// The buffer in the slot; null for an index outside the table, an empty slot
// or one still only reserved.
IBuffer* Buffer_Get(int32_t index);
// Destroys the slot's buffer, if any, and empties it; pending loads are not looked at.
void Buffer_Free(int32_t index);
// Game code's delete: 0 when the slot is empty afterwards, else the number of
// pending asynchronous loads that keep the buffer.
int32_t Buffer_Delete(int32_t index);
// Waits for work off the main thread that holds buffers (see Buffer_BeginWork),
// then destroys every buffer. The table keeps its capacity.
void Buffer_FreeAll();
// Slots holding a buffer; the highest such slot (-1 for none) and the capacity.
int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* capacity);
// By index, for runner code: "Illegal Buffer Index %d" and -1 for no buffer.
int32_t Buffer_WriteBytesAt(int32_t index, const uint8_t* bytes, int32_t count);
int32_t Buffer_WriteValueAt(int32_t index, int32_t dataType, const RValue* value);

// Slots of the buffer table.
int32_t Buffer_Count();
// A buffer's bytes and size; false for a buffer that does not exist.
bool Buffer_GetBytes(int32_t buffer, const uint8_t** bytes, int32_t* size);

// Work off the main thread (job-manager jobs) that reads or writes buffers
// brackets that part with these, and looks its buffers up by index only after
// Begin returned true. False while Buffer_FreeAll runs: the work is to be
// dropped. Buffer_FreeAll waits until every begun piece of work has ended.
bool Buffer_BeginWork();
void Buffer_EndWork();

// Readers that keep pointing into a buffer's bytes after the call (the mixer
// plays buffer sounds in place) hold them: the bytes stay valid through a
// resize or the buffer's deletion until the hold is released, and the last
// release of a block the buffer let go frees it. Null for no buffer. Holds of
// the same bytes count up; each is released once.
const uint8_t* Buffer_HoldData(int32_t index);
void Buffer_ReleaseData(const uint8_t* data);
// Blocks held at present (tests).
int32_t Buffer_HeldBlocks();

// "Buffer_Alloc": held for the short edits of the table.
Mutex* Buffer_AllocLock();
// "g_pBufferMutex": held while a frame runs; the extension interface takes it
// before it touches a buffer. Where both are held, this one is taken first.
Mutex* Runner_MainLock();

// Frees every buffer and the table's chunks, leaving the table as a new
// process has it. Only where no other thread can be looking (tests).
void Buffer_ReleaseTable();
