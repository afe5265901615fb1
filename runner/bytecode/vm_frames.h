// The frame record a call into a bytecode unit writes on the machine's stack,
// directly below the callee's arguments, and what reads it: returns, the
// frame pop, the try records of script exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/core/object/object_runtime_bytecode.h"

class CCode;
class CScript;
class OVObjectBase;
struct RValue;
struct TryRecord;

// The record's fields in their order on the stack (120 bytes). Items on the
// stack lie on 4-byte boundaries, so a record is read and written whole.
// Distances are measured from the top of the stack block, which growing the
// stack keeps.
struct VMFrameRecord {
    uint32_t guard;
    int32_t callerPc;
    int32_t callerArgumentCount;
    int32_t callerFrame;  // distance to the caller's record; -1 when it had none
    int32_t callerLocalsBorrowed;
    int32_t callerArguments;  // distance to the caller's argument array
    OVObjectBase* callerSelf;
    OVObjectBase* callerOther;
    CCode* callerCode;
    VMBuffer* callerBuffer;  // null in the bottom record of a run
    VMBuffer* callerLineTable;
    const char* callerSource;
    const char* callerName;
    TryRecord* tryRecord;  // this frame's innermost try, null when none
    OVObjectBase* callerLocals;
    OVObjectBase* savedPrototype;
    int32_t calleeConstructor;  // the callee is a constructor: savedPrototype goes back on its self
    int32_t profiled;           // the call opened a profiler marker, which the frame's pop closes
    int32_t alignPad;           // bytes the arguments were moved down to start on an 8-byte boundary
    uint8_t spare[4];
};
static_assert(sizeof(VMFrameRecord) == VM_FRAME_RECORD_BYTES);
static_assert(offsetof(VMFrameRecord, callerArgumentCount) == VM_FRAME_ARGC_AT);
static_assert(offsetof(VMFrameRecord, callerFrame) == VM_FRAME_PREVIOUS_AT);

// One field of the record at `at`, read or written alone: a call writes the
// fields it saves and a return reads those it restores, not the whole record.
template <typename T>
inline T VM_FrameFieldAt(const uint8_t* at, size_t offset)
{
    T value;
    std::memcpy(&value, at + offset, sizeof value);
    return value;
}
template <typename T>
inline void VM_PutFrameFieldAt(uint8_t* at, size_t offset, T value)
{
    std::memcpy(at + offset, &value, sizeof value);
}
#define VM_FRAME_FIELD(at, field) VM_FrameFieldAt<decltype(VMFrameRecord::field)>(at, offsetof(VMFrameRecord, field))
#define VM_PUT_FRAME_FIELD(at, field, value) \
    VM_PutFrameFieldAt<decltype(VMFrameRecord::field)>(at, offsetof(VMFrameRecord, field), value)

inline VMFrameRecord VM_LoadFrame(const uint8_t* at)
{
    VMFrameRecord record;
    std::memcpy(&record, at, sizeof record);
    return record;
}
inline void VM_StoreFrame(uint8_t* at, const VMFrameRecord& record) { std::memcpy(at, &record, sizeof record); }

inline uint8_t* VM_StackTop(const VMContext* context) { return context->stackBlock + context->stackSize; }
inline int32_t VM_DistanceFromTop(const VMContext* context, const void* at)
{
    return static_cast<int32_t>(VM_StackTop(context) - static_cast<const uint8_t*>(at));
}

// The bottom record of a run: the guard, the argument count and -1.
void VM_WriteBottomFrame(uint8_t* at, int32_t argumentCount);

// The record at `at`, after checking its guard: a broken guard ends the run
// with a fatal error naming the unit (false).
bool VM_ReportBrokenFrame(VMContext* context);
inline bool VM_CheckFrame(const uint8_t* at, VMContext* context)
{
    if (at != nullptr && VM_FRAME_FIELD(at, guard) == VM_FRAME_GUARD) return true;
    return VM_ReportBrokenFrame(context);
}

// Calls the unit of the script with n arguments at `arguments` (argument 0
// first); locals, when given, are the caller's and stay. Returns the new
// stack pointer: the callee's record, or the result's place when the script
// has no bytecode and ran otherwise.
uint8_t* VM_CallScript(CScript* script, int32_t n, uint8_t* arguments, VMContext* context, OVObjectBase* locals);

// A "Locals" object with the slot count; its enclosing-scope link is null.
OVObjectBase* Locals_Create(int32_t slotCount);

// A called unit's frame owns a locals object that is made the first time
// anything asks for it: most calls never do, and pay nothing for one.
constexpr int32_t VM_LOCALS_OWED = 2;
OVObjectBase* VM_MakeOwedLocals(VMContext* context);
// The running frame's locals object, made now when it is owed; null when the
// frame has none.
inline OVObjectBase* VM_FrameLocals(VMContext* context)
{
    return context->localsBorrowed == VM_LOCALS_OWED ? VM_MakeOwedLocals(context) : context->locals;
}

// Frees a locals object that a run or frame owns. The collector forgets it
// first: a promoted, remembered locals object would otherwise stay in a
// generation's remembered set once pooled and keep its next user alive.
void Locals_Free(OVObjectBase* locals);

// Whether any running bytecode frame has an active try record.
bool VMFrames_InTryBlock();
// Frees a frame's try records.
void VM_FreeTryRecords(TryRecord* record);

// What the try built-ins see while a built-in called from bytecode runs: the
// calling frame's try list and its stack position. The scope points the
// object runtime's frame view at it and writes the list back when it ends.
// A try built-in's change of self and other goes back into the context.
class VMTryFrameScope {
public:
    VMTryFrameScope(VMContext* context, uint8_t* stackPosition);
    ~VMTryFrameScope();
    VMTryFrameScope(const VMTryFrameScope&) = delete;
    VMTryFrameScope& operator=(const VMTryFrameScope&) = delete;

    // Writes every open scope's list into its record and detaches the scopes:
    // the records are the truth while an exception is taken.
    static void SyncAll();

private:
    VMTryFrame m_frame{};
    VMTryFrame* m_savedFrame;
    VMTryFrameScope* m_outer;
    VMContext* m_context;
    uint8_t* m_record;
};

// Flags of a unit, above the 13 bits of its declared argument count.
constexpr int32_t VM_UNIT_USES_ARGUMENTS = 1;
constexpr int32_t VM_UNIT_KEEPS_LOCALS = 2;
constexpr int32_t VM_UNIT_NO_LOCALS = 4;
inline int32_t VM_UnitFlags(const VMBuffer* buffer) { return (buffer->m_argumentCount >> 13) & 7; }
