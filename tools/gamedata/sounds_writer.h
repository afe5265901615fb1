#pragma once

#include <vector>

namespace gamedata {

class GameDataWriter;
struct SoundDescription;

// The sound chunks: SOND (count, record offsets, records of nine words:
// kind at +4, file name at +12, gain at +20, group at +28, data index at
// +32), AUDO (count, entry offsets, entries of a length word and the bytes)
// for the sounds of group 0, and AGRP naming the default group.
void WriteSounds(GameDataWriter& writer, const std::vector<SoundDescription>& sounds);

}  // namespace gamedata
