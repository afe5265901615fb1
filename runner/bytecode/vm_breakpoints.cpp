/*
 * Keeps a fixed table of breakpoints on bytecode words, swaps the break word in and out, and
 * decides at a hit whether the machine stops. Breakpoint_Add just records an address with the word
 * found there; Breakpoint_ArmAll plants the break word and Breakpoint_RestoreAll takes it out,
 * both asking VM_IsCodeWord whether the address still lies in a live unit. Removing or clearing
 * records does not touch the bytecode, so the words have to be restored first, or the break word
 * stays behind with its original lost.
 */
#include "runner/bytecode/vm_breakpoints.h"

#include <cstdlib>
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_watch.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/code.h"

bool g_BreakpointsDisarmed = false;
bool g_BreakpointsReceived = false;

namespace {

Breakpoint s_table[kBreakpointCount];
int32_t s_hits = 0;

// Frees the condition, which may be null, and resets the record to its defaults, so its address
// becomes kBreakpointFree and Breakpoint_Add can take it again.
void FreeRecord(Breakpoint* record)
{
    std::free(record->condition);
    *record = Breakpoint{};
}

uint32_t ReadWord(uint64_t address)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const void*>(address), 4);
    return word;
}

void WriteWord(uint64_t address, uint32_t word) { std::memcpy(reinterpret_cast<void*>(address), &word, 4); }

}  // namespace

bool VM_IsCodeWord(uint64_t address)
{
    for (CCode* code = Code_FirstUnit(); code != nullptr; code = code->m_pNext) {
        const VMBuffer* buffer = VM_CodeBuffer(code);
        if (buffer == nullptr || buffer->m_pCode == nullptr || buffer->m_size < 4) continue;
        const auto start = reinterpret_cast<uint64_t>(buffer->m_pCode);
        // A size that is no multiple of 4 is rounded down: 10 bytes count as 8, so offsets 0 and 4
        // pass the next test and 8 does not. Skipping sizes below 4 keeps size - 4 from wrapping.
        const uint64_t size = static_cast<uint64_t>(buffer->m_size) & ~uint64_t{3};
        if (address < start || address - start > size - 4) continue;
        if ((address - start) % 4 == 0) return true;
    }
    return false;
}

void Breakpoint_Reset()
{
    Breakpoint_Clear();
    s_hits = 0;
}

void Breakpoint_Clear()
{
    for (Breakpoint& record : s_table) FreeRecord(&record);
}

bool Breakpoint_Add(uint64_t address, uint32_t conditionSize, const uint8_t* condition)
{
    if (address == kBreakpointFree || !VM_IsCodeWord(address)) return false;
    Breakpoint* free = nullptr;
    for (Breakpoint& record : s_table) {
        // The scan goes on after a free record has turned up, since a duplicate may sit further
        // along. A second record for a planted word would save the break word as its original.
        if (record.address == address) return false;
        if (free == nullptr && record.address == kBreakpointFree) free = &record;
    }
    if (free == nullptr) return false;
    free->address = address;
    free->savedWord = ReadWord(address);
    if (condition != nullptr && conditionSize > 0) {
        free->condition = static_cast<uint8_t*>(std::malloc(conditionSize));
        // If this allocation fails, the record stays without a condition and VM_BreakpointHit
        // stops at it each time.
        if (free->condition != nullptr) {
            std::memcpy(free->condition, condition, conditionSize);
            free->conditionSize = conditionSize;
        }
    }
    return true;
}

void Breakpoint_Remove(uint64_t address)
{
    for (Breakpoint& record : s_table) {
        if (record.address != address) continue;
        FreeRecord(&record);
        return;
    }
}

void Breakpoint_RestoreAll()
{
    // A unit freed since its breakpoint was set has taken its bytecode with it:
    // such a record is dropped rather than written through.
    for (Breakpoint& record : s_table) {
        if (record.address == kBreakpointFree) continue;
        if (VM_IsCodeWord(record.address))
            WriteWord(record.address, record.savedWord);
        else
            FreeRecord(&record);
    }
}

// Running it twice does no harm, because savedWord was taken in Breakpoint_Add and is not read
// from the code again here.
void Breakpoint_ArmAll()
{
    if (g_BreakpointsDisarmed) return;
    for (Breakpoint& record : s_table) {
        if (record.address == kBreakpointFree) continue;
        if (VM_IsCodeWord(record.address))
            WriteWord(record.address, VM_BREAKPOINT_WORD);
        else
            FreeRecord(&record);
    }
}

const Breakpoint* Breakpoint_Find(uint64_t address)
{
    for (const Breakpoint& record : s_table)
        if (record.address == address) return &record;
    return nullptr;
}

int32_t Breakpoint_UsedCount()
{
    int32_t count = 0;
    for (const Breakpoint& record : s_table) count += record.address != kBreakpointFree ? 1 : 0;
    return count;
}

int32_t Breakpoint_HitCount() { return s_hits; }

// The machine's break handler: a single step or break request (no record)
// stops; a record stops unless its condition raised an error or came out at
// 0.5 or below.
bool VM_BreakpointHit(int32_t offset, VMContext* context)
{
    const auto address = reinterpret_cast<uint64_t>(context->bytecode + offset);
    const Breakpoint* record = Breakpoint_Find(address);
    if (record == nullptr) return true;
    // Counted before the condition is looked at, so the total includes hits that do not stop.
    ++s_hits;
    if (record->condition == nullptr) return true;
    RValue result;
    RValue_InitUndefined(&result);
    bool failed = false;
    Debug_EvaluateExpression(record->condition, record->conditionSize, &result, &failed);
    bool stop = false;
    // Any result is taken as a number (a string "1" stops; one that is no
    // number reads 0); an object is not converted, which could run game code
    // while the game is stopped.
    if (!failed && RValue_Kind(&result) != VALUE_OBJECT) {
        ErrorSuppressScope quiet;
        stop = RValue_ToReal(&result) > 0.5;
    }
    RValue_Release(&result);
    return stop;
}

void VM_RestoreBreakpoints() { Breakpoint_RestoreAll(); }
