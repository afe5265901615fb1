#pragma once

#include <optional>
#include <vector>

namespace gamedata {

class GameDataWriter;
class ChunkBuilder;
struct SequenceDescription;
struct TimelineDescription;

// The timeline chunk (TMLN): the count, one record offset each (0 for an
// empty slot); a record: its name's offset, the moment count and the moments
// {step, event record offset}; an event record: a word (0) and its action's
// offset; an action record: 36 bytes with the code index at +32.
void WriteTimelines(GameDataWriter& writer, const std::vector<std::optional<TimelineDescription>>& timelines);

// The sequence chunk (SEQN): a word (1), the count, one record offset each
// (0 for an empty slot), then the records.
void WriteSequences(GameDataWriter& writer, const std::vector<std::optional<SequenceDescription>>& sequences);
// One sequence record at the end of the chunk (also the form a sprite record carries).
void WriteSequenceRecord(ChunkBuilder& chunk, const SequenceDescription& sequence);

}  // namespace gamedata
