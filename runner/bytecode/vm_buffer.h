// VMBuffer: the code buffer of one code unit, with the tables prepared from
// it before it runs (a handler per instruction, and the instruction that
// starts at each word). Units whose code pointers are equal share one set of
// tables. The same record describes a unit's line table, whose code is then
// its pairs.
#pragma once

#include <cstdint>

struct VMContext;
struct VMStep;

// A handler: (instruction word, stack pointer, operand address, context) ->
// new stack pointer. The operand address is the word after the instruction.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* context);

class VMBuffer {
public:
    VMBuffer() = default;
    VMBuffer(uint8_t* code, int32_t size, int32_t localsCount = 0, int32_t argumentCount = 0)
        : m_size(size), m_localsCount(localsCount), m_argumentCount(argumentCount), m_pCode(code)
    {}
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // The declared argument count (the low 13 bits of the argument word).
    int32_t DeclaredArguments() const { return m_argumentCount & 0x1fff; }

    int32_t m_size = 0;                // bytes of bytecode; the loop stops when pc reaches it
    int32_t m_localsCount = 0;         // local slots the unit declares
    int32_t m_argumentCount = 0;       // declared arguments (low 13 bits) and flags
    uint8_t* m_pCode = nullptr;        // not owned; breakpoints write into it
    VMHandler* m_pHandlers = nullptr;  // one per instruction, and a spare
    int32_t* m_pIndex = nullptr;       // per word: the instruction starting there, -1 for operand words
    int32_t* m_pDepth = nullptr;       // per instruction: the least stack depth it meets (vm_verify.h)
    uint8_t* m_pKinds = nullptr;       // per instruction: the form the loop runs in place (VMForm, vm_fast_ops.h)
    VMStep* m_pSteps = nullptr;        // per instruction: what its form needs, and its offset
};

// Gives the buffer its tables, taking those of a buffer prepared earlier for
// the same bytecode; nothing when it has them.
void VMBuffer_Prepare(VMBuffer* buffer);
// Frees the tables when this buffer made them, and forgets them in every
// case; the map's entry for the bytecode goes with the buffer that made it.
void VMBuffer_Release(VMBuffer* buffer);
// The unit is entered (or an exception handler resumed) at the offset with
// the stack holding `depth` bytes: when the stack check did not count on
// that, it checks the unit again with this entry among the others. A
// handler resumes with the thrown value where the result of the call at
// hookPc went (-1: no handler).
void VMBuffer_Reach(VMBuffer* buffer, int32_t offset, int32_t depth, int32_t hookPc = -1);
// How many bytecode pointers have prepared tables (for tests).
int32_t VMBuffer_PreparedCount();
