#pragma once

#include <optional>
#include <vector>

namespace gamedata {

class GameDataWriter;
class ChunkBuilder;
struct AnimCurveDescription;

// The animation-curve chunk (ACRV): a word (1), the curve count, one record
// offset each (0 for an empty slot), then each record: its name's offset, a
// word (0), the channel count and the channels; a channel: its name's offset,
// type, iterations, point count and the points (x, value, the incoming and
// the outgoing handle: six floats).
void WriteAnimCurves(GameDataWriter& writer, const std::vector<std::optional<AnimCurveDescription>>& curves);
// One curve record at the end of the chunk; without its name's offset when
// withName is false (the form embedded in other records).
void WriteAnimCurveRecord(ChunkBuilder& chunk, const AnimCurveDescription& curve, bool withName);

}  // namespace gamedata
