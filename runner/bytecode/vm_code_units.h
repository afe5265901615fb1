// The bytecode of a loaded game's code units: each unit made while a game
// without compiled code loads gets a VMBuffer (and a line table) of its own
// over its CODE entry's bytes in the file the loader names; the unit's
// deletion frees them.
#pragma once

class CCode;
struct ChunkView;

// The CODE chunk of the game being loaded; the buffers of an earlier game go.
void VM_SetCodeChunk(const ChunkView& chunk);
// Gives the unit a buffer over the CODE entry its code index names; nothing
// when there is no such entry or no chunk.
void VM_AttachBytecode(CCode* code);
// Frees the buffer and line table VM_AttachBytecode gave the unit.
void VM_FreeBytecode(CCode* code);
// Forgets the chunk and what was read of its entries.
void VM_FreeCodeUnits();
