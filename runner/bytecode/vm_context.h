// VMContext: the state of one run of bytecode, and the machine-wide state the
// runs share. Contexts nest: a run started while another is current links
// itself after it and restores it when it ends.
#pragma once

#include <cstdint>

#include "runner/bytecode/vm_buffer.h"

class CCode;
class OVObjectBase;
struct RValue;

struct VMContext {
    VMContext* next = nullptr;
    VMContext* previous = nullptr;
    uint8_t* stackBlock = nullptr;  // grows downward from stackBlock + stackSize
    int32_t localsBorrowed = 0;     // 0 owned, 1 borrowed (or none), VM_LOCALS_OWED: owned once made
    OVObjectBase* locals = nullptr;
    OVObjectBase* self = nullptr;
    OVObjectBase* other = nullptr;
    CCode* code = nullptr;
    RValue* arguments = nullptr;  // on the machine's stack
    int32_t argumentCount = 0;
    uint8_t* bytecode = nullptr;
    uint8_t* frameRecord = nullptr;  // the running frame's record; its stack starts below it
    VMBuffer* buffer = nullptr;
    const char* name = nullptr;
    VMBuffer* lineTable = nullptr;
    const char* source = nullptr;
    int32_t stackSize = 0;
    int32_t pc = 0;
    int32_t nextIndex = 0;
    int32_t callDepth = 0;
    int32_t codeSize = 0;
    int32_t instructionPc = 0;
    VMHandler* handlers = nullptr;
    const uint8_t* kinds = nullptr;  // the buffer's m_pKinds, beside handlers
    int32_t* instructionIndex = nullptr;
    uint8_t* stackPointer = nullptr;  // kept by the loop across stack growth and nested runs
    bool failed = false;              // ended by a fatal error while errors were suppressed: no result
    bool returned = false;            // ended by a ret or exit of the run's own level, its result on top
    bool untaken = false;             // the running instruction stopped the run before it took anything
    // The run's own arguments, in the bottom frame, go back into the caller's
    // array (null: nowhere) when it ends.
    RValue* callerArguments = nullptr;
    int32_t callerArgumentCount = 0;
    int32_t bottomArgumentCount = 0;
};

// The bytes of a frame record, and what the first one of a run holds.
constexpr int32_t VM_FRAME_RECORD_BYTES = 120;
constexpr uint32_t VM_FRAME_GUARD = 0xAABBCCDDu;
// Where the guard, the argument count and the previous-frame distance sit in a frame record.
constexpr int32_t VM_FRAME_GUARD_AT = 0;
constexpr int32_t VM_FRAME_ARGC_AT = 8;
constexpr int32_t VM_FRAME_PREVIOUS_AT = 12;

// The stack: blocks of this size from the machine's pool, grown in steps of
// VM_STACK_GROWTH bytes whenever fewer than VM_STACK_MARGIN bytes remain.
constexpr int32_t VM_STACK_BLOCK_BYTES = 32768;
constexpr int32_t VM_STACK_GROWTH = 16384;
constexpr int32_t VM_STACK_MARGIN = 1024;
// A run whose stack would pass this stops with an error.
constexpr int32_t VM_STACK_LIMIT = 64 * 1024 * 1024;

// A pending exception that a handler of some context took: that context
// resumes with the thrown value pushed at the recorded stack position.
struct VMExceptionTarget {
    VMContext* context = nullptr;
    uint8_t* stackPosition = nullptr;
    RValue* arguments = nullptr;
    int32_t argumentCount = 0;
    int32_t gcContextDepth = -1;  // the collector's context depth when the try began; -1: unknown
    int32_t hookPc = -1;          // the call that began the try, whose result's place the value takes; -1: unknown
};

// The machine-wide state; main thread only.
struct VMState {
    // The running frame's arguments are the script layer's current ones
    // (g_pCurrentArguments), which variable access and compiled code read.
    VMContext* current = nullptr;
    uint32_t branchCount = 0;
    uint32_t tickCount = 0;
    int32_t stepMode = -1;  // -1 none, 0 into, 1 over, 2 out
    int32_t stepDepth = 0;
    int32_t stepLine = -1;
    const char* stepSource = nullptr;
    bool breakRequested = false;
    bool codeDump = false;
    VMExceptionTarget exceptionTarget;
    // The texts of push.s and of push of a debugger string: false for an
    // index past the table, else the entry's text (null for an entry without
    // one). Null hooks: the game data's string table, and no debugger strings.
    bool (*stringAt)(uint32_t index, const char** text) = nullptr;
    bool (*debugStringAt)(uint32_t index, const char** text) = nullptr;
};

// Whether the index names an entry of the string table of the type (6 or
// 7); its text goes to `text`, null for an entry without one.
bool VM_StringConstant(uint32_t type, uint32_t index, const char** text);
extern VMState g_VM;

// What the loop asks of the debugger, which lives above the machine. A null
// entry answers "no debugger": VM_RunFast runs, nothing is serviced.
struct VMDebugHooks {
    bool (*linkExists)() = nullptr;
    // Serviced at most every half second from the loop, while the main loop runs.
    void (*tickLink)() = nullptr;
    // Hands control to the debugger at a stop; returns when the user resumes.
    void (*pause)(VMContext* context) = nullptr;
};
extern VMDebugHooks g_VMDebugHooks;

// Grows the context's stack when fewer than VM_STACK_MARGIN bytes remain below
// sp; returns sp moved with the stack. Every pointer into the stack (frame
// record, the context's arguments and the current arguments) moves too.
uint8_t* VM_EnsureStack(uint8_t* sp, VMContext* context);
// Makes room for `bytes` more below sp, in steps of VM_STACK_GROWTH; null
// after the error that ends the run when the stack would pass VM_STACK_LIMIT.
uint8_t* VM_ReserveStack(uint8_t* sp, int64_t bytes, VMContext* context);

// The total depth over every context from the current one backwards.
int32_t VM_TotalDepth();

// Ends the context's run: pc at the code size, call depth 0.
void VM_EndRun(VMContext* context);

// Points the context at a unit's prepared tables, preparing them on the
// unit's first use, and returns the unit's code size in bytes.
inline int32_t VMContext_UseUnit(VMContext* context, VMBuffer* buffer)
{
    if (buffer->m_pHandlers == nullptr) VMBuffer_Prepare(buffer);
    const int32_t codeSize = buffer->m_size > 0 ? buffer->m_size & ~3 : 0;
    context->bytecode = buffer->m_pCode;
    context->codeSize = codeSize;
    context->handlers = buffer->m_pHandlers;
    context->kinds = buffer->m_pKinds;
    context->instructionIndex = buffer->m_pIndex;
    return codeSize;
}
