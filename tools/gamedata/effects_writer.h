#pragma once

#include <vector>

namespace gamedata {

class GameDataWriter;
struct EffectDescription;

// The effect chunk (FEDS): a version word (1), the entry count, one entry
// offset each, then each entry: the offsets of its name and of its JSON text.
void WriteEffects(GameDataWriter& writer, const std::vector<EffectDescription>& effects);

}  // namespace gamedata
