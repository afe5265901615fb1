// Sequences of the game data: the SEQN chunk's reader (also used for the
// sequence a sprite record carries), the table's lookups, and turning the
// event names stored with the sequences into callable methods once the game
// is loaded.
#pragma once

#include <cstdint>
#include <vector>

struct ChunkView;

// A word (not examined), the sequence count and each record's file offset;
// every record goes into the table in order (an offset of 0 gives a
// sequence with its defaults). A record that cannot be read to its end keeps
// what was read before the fault, which is logged.
bool SEQN_Load(const ChunkView& chunk);
// The first sequence in table order with that name; -1 when none.
int32_t Sequence_Find(const char* name);
// Appends the index of every sequence in the table, in order.
void Sequence_GetIds(std::vector<int32_t>* ids);
// Sets each sequence's event members from its event table, and gives each
// moment key the method its event name names; the names are then dropped.
bool Sequence_ResolveEventNames();
