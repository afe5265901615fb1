#pragma once

#include <optional>
#include <vector>

namespace gamedata {

class ChunkBuilder;
class GameDataWriter;
struct ShaderDescription;

// The shader chunk (SHDR): a count, one entry offset per slot (0 for a hole),
// then each entry: name, type, eight text and program offsets (the GLSL pair
// first, the other targets' fields 0), the attribute count and name offsets.
// Returned for tests that patch it.
ChunkBuilder& WriteShaders(GameDataWriter& writer, const std::vector<std::optional<ShaderDescription>>& shaders);

}  // namespace gamedata
