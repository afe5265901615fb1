// The breakpoint table: 256 records, each planting the break word over one
// instruction word of a code buffer while the game runs, and keeping the word
// it replaced. The debugger link restores every word before it looks at or
// changes code and plants them again afterwards. A breakpoint may carry a
// condition, a compiled expression (vm_watch.h) that must come out above 0.5
// for the breakpoint to stop. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kBreakpointCount = 256;
constexpr uint64_t kBreakpointFree = 0xFFFFFFFFu;

struct Breakpoint {
    uint32_t savedWord = 0;
    uint64_t address = kBreakpointFree;  // of the instruction word; kBreakpointFree marks a free record
    uint32_t conditionSize = 0;
    uint8_t* condition = nullptr;  // owned copy of the condition's bytes, null for none
};

// Shared with the debugger link: a restart it asked for disarms the table
// until the next room change; the first breakpoint command sets `received`.
extern bool g_BreakpointsDisarmed;
extern bool g_BreakpointsReceived;

// Frees every record and zeroes the hit counter (the machine's start-up).
void Breakpoint_Reset();
// Frees every record; the hit counter stays.
void Breakpoint_Clear();
// False, and nothing changes, when the address is not a whole instruction word
// inside the bytecode of a live code unit, when a record holds it already or
// when every record is taken. The condition's bytes are copied.
bool Breakpoint_Add(uint64_t address, uint32_t conditionSize, const uint8_t* condition);
void Breakpoint_Remove(uint64_t address);
void Breakpoint_RestoreAll();
// Nothing while the table is disarmed.
void Breakpoint_ArmAll();
// The record holding the address, or null.
const Breakpoint* Breakpoint_Find(uint64_t address);
int32_t Breakpoint_UsedCount();
int32_t Breakpoint_HitCount();

// Whether [address, address + 4) is a word of the bytecode of a live code unit,
// at a multiple of 4 from the start of that bytecode.
bool VM_IsCodeWord(uint64_t address);
