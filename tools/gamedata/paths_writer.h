#pragma once

#include <optional>
#include <vector>

namespace gamedata {

class GameDataWriter;
struct PathDescription;

// The path chunk (PATH): the slot count, each record's offset (0 for an
// empty slot), then per record its name's offset, kind, closed flag,
// precision, point count and points {f32 x, f32 y, f32 speed}.
void WritePaths(GameDataWriter& writer, const std::vector<std::optional<PathDescription>>& paths);

}  // namespace gamedata
