// The stack check of a unit's bytecode. Preparing the unit walks its
// instructions once, knowing what each reads, pops and pushes, and finds for
// each the least depth (bytes between the stack pointer and the running
// frame's record) it can meet on any path from the places the unit is
// entered. An instruction whose reads fit that depth runs as it is; the
// others, and those the walk never reached, run through VM_CheckedHandler,
// which measures the stack first. Handlers whose effect hangs on run-time
// values (instance codes from the stack, with-environment records) check
// those parts themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_handlers.h"

struct VMStackEffect {
    int32_t reads = 0;    // bytes above the stack pointer the handler touches before any run-time part
    int32_t pops = 0;     // the most bytes it can take off
    int32_t pushes = 0;   // the fewest bytes it puts on when it goes on
    bool flows = true;    // the next instruction can follow
    bool branches = false;        // the branch target can follow
    int32_t branchPops = -1;      // pops on the branch edge when they differ (-1: as pops)
    bool unknownAfter = false;    // nothing is known of the stack after it
};

// What the instruction does to the stack; an instruction that cannot run
// (an operand it needs is missing, a negative count) reads more than any
// stack holds.
VMStackEffect VM_StackEffect(uint32_t word, const uint8_t* operand, int32_t operandBytes);

// A place the unit is entered: its offset, the stack's depth there, and
// for an exception handler resumed with the thrown value on top, the call
// that began its try: the handler's stack is that call's, the thrown value
// in place of its result.
struct VMEntry {
    int32_t offset = 0;
    int32_t depth = 0;
    bool valueOnTop = false;
    int32_t hookPc = -1;  // -1: not known
};

// An item known to be left on the stack when a ret or exit ends the frame,
// which the instruction releases first: the instruction's offset, the
// item's offset above the stack pointer and its type.
struct VMLeftover {
    int32_t at = 0;
    int32_t offset = 0;
    uint32_t type = 0;
};
// The type of a listed with-environment record: the offsets of the items
// listed after it count from its end, which only the run knows.
constexpr uint32_t VM_LEFTOVER_RECORD = 0x100;

// Ends the with-environment record at the stack address, left behind by a
// frame that goes: frees what it owns and returns its length in bytes, or
// -1 when its words do not read as a record below `end`.
int32_t VM_EndWithRecord(uint8_t* record, const uint8_t* end);

// A depth larger than any stack block the machine makes.
constexpr int32_t VM_UNREACHED_DEPTH = -1;

// What the walks of a unit found: the state before each instruction and at
// the code's end, and the instructions they cut. A walk for more entries
// starts from the last one's (frames may be running in the unit): what it
// knew is only ever weakened, what it let run is never cut, and what it cut
// stays cut. The releases read the states kept here.
struct VMWalkMemory;
VMWalkMemory* VM_NewWalkMemory();
void VM_FreeWalkMemory(VMWalkMemory* memory);

// Fills depth[i] for each of the count instructions (VM_UNREACHED_DEPTH when
// no entry reaches it) from the entries, and picks each instruction's
// handler: the prepared one when its reads are proven, VM_CheckedHandler
// when only their depth is not, and VM_VerifyTypes' verdict on the items.
void VM_VerifyStack(const uint8_t* code, int32_t size, const int32_t* index, int32_t count,
                    const VMEntry* entries, int32_t entryCount, VMHandler* handlers, int32_t* depth,
                    std::vector<VMLeftover>* leftovers, bool* endHoldsValue, VMWalkMemory* memory);

// The items' check (vm_verify_types.cpp): follows what each stack word is
// known to hold from the entries, and gives an instruction that reads a
// string or a whole value from words not proven to hold one a handler that
// stops the run with an error; one whose instance code comes from the stack
// gets a handler that checks at run time the codes whose holders are not
// proven; a ret or exit that leaves strings or values it knows of gets one
// that releases them (listed in leftovers, by offset). The strings and
// values known to lie on the stack where the code runs past its end follow,
// listed at the code's size, and endHoldsValue says whether a whole value
// is known to be on top there. offsets[i] is instruction i's offset.
// `memory` holds the last walk's findings and receives this one's.
void VM_VerifyTypes(const uint8_t* code, int32_t size, const int32_t* index, int32_t count, const int32_t* offsets,
                    const VMEntry* entries, int32_t entryCount, VMHandler* handlers,
                    std::vector<VMLeftover>* leftovers, bool* endHoldsValue, VMWalkMemory* memory);

// The strings and values the last walk knows to lie `from` bytes or more
// above the stack pointer before the instruction (a number, at offset `at`) runs.
void VM_ItemsAt(const VMWalkMemory* memory, int32_t instruction, int32_t at, int64_t from,
                std::vector<VMLeftover>* items);
// The same for the instruction at the offset of the buffer's code.
void VMBuffer_ItemsAt(const VMBuffer* buffer, int32_t at, int64_t from, std::vector<VMLeftover>* items);
// A run that an error stops at the running instruction releases the strings
// and values known to lie below all the instruction may have taken: its pops,
// or nothing when the stack held less than it reads or the code's end cuts
// the instruction off. `frame` is the frame record the instruction began
// in: a call releases the items under its own only while that frame runs.
void VM_ReleaseKnownItems(VMContext* context, const uint8_t* frame);
// A throw the frame's own try takes releases in the same way what the
// running instruction had not taken above the try's stack position (the
// handler's stack starts there, the thrown value in the hook call's result).
void VM_ReleaseItemsOverTry(VMContext* context, const uint8_t* frame, const uint8_t* stackPosition);

// A unit that ran past its end releases the strings and values known to lie
// from `from` bytes above sp up (below a result taken from the top, or all).
void VM_ReleaseEndItems(VMContext* context, uint8_t* sp, int32_t from);

// Whether the handler is one the items' check chose (which measures the
// stack itself): the debugging loop keeps these.
bool VM_ChecksItems(VMHandler handler);

// The items a ret or exit at the offset of the buffer's code releases
// (VMLeftover); null and a count of 0 when none. At the code's size: the
// items known to be left where the code runs past its end.
const VMLeftover* VMBuffer_Leftovers(const VMBuffer* buffer, int32_t at, int32_t* count);
// Whether every path that runs past the end of the buffer's code leaves a
// whole value on top of the stack.
bool VMBuffer_EndHoldsValue(const VMBuffer* buffer);

// The handler of instructions the check could not prove: the stack must hold
// what the instruction reads, else the run stops with an error naming the
// unit and the offset; then the slot's handler runs.
VM_HANDLER(VM_CheckedHandler);

// Whether the frame's stack holds `bytes` above sp; when not, the run stops
// with an error naming the unit, the offset and what was asked.
bool VM_StackHolds(VMContext* context, const uint8_t* sp, int64_t bytes);
