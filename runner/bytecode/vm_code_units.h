// The bytecode of a loaded game's code units: each unit made while a game
// without compiled code loads gets the VMBuffer of its CODE entry (and its
// line table), read from the file the loader names.
#pragma once

class CCode;
struct ChunkView;

// The CODE chunk of the game being loaded; the buffers of an earlier game go.
void VM_SetCodeChunk(const ChunkView& chunk);
// Gives the unit the buffer of the CODE entry its code index names (shared
// by every unit of that index); nothing when there is no such entry or no chunk.
void VM_AttachBytecode(CCode* code);
// Frees every buffer and forgets the chunk.
void VM_FreeCodeUnits();
