// The per-frame nursery of temporary text: allocation is a cursor bump, and
// everything is given back at once by Nursery_Reset, which the frame loop calls
// once per frame. Usable from any thread.
//
// Blocks are byte-aligned: the nursery is for text, not for structures.
#pragma once

#include <cstddef>

// n bytes (at least one) valid until the next Nursery_Reset. Fresh overflow
// blocks are zero-filled; reused main-block bytes are not.
char* Nursery_Alloc(size_t n);
// Gives back the last allocation, so the next Nursery_Alloc starts where it
// started; any other pointer is ignored.
void Nursery_Release(const void* pointer);
// Frees the overflow blocks and resizes the main block to the size the last
// overflows asked for; the nursery settles at about one and a half times the
// peak demand of a frame.
void Nursery_Reset();

struct RValue;
// A value-sized temporary, aligned for a value, valid until the next Nursery_Reset.
RValue* Nursery_AllocValue();
