// The text form of a value: what string conversion, concatenation, messages and
// the debug output show.
#pragma once

#include <cstdint>

struct RValue;

// Appends the value's text to a growing buffer of three caller-owned variables:
// cursor (at the terminator), base and capacity. A buffer too small for the text
// and its terminator is reallocated (MM_ReAlloc) to the larger of twice its
// capacity and the size needed, and cursor and base follow it. A null base with
// capacity 0 starts a new buffer; after the call the buffer always exists and
// is zero-terminated. The caller frees base with MM_Free.
//
// Main thread only: arrays and structs being converted are tracked in
// process-wide state, so that a value that contains itself shows a warning in
// place of its inner occurrence.
void RValue_AppendString(char** cursor, char** base, int32_t* capacity, const RValue* value);
