#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gamedata {

class ChunkBuilder;
class GameDataWriter;
struct ScriptDescription;

// The script chunk (SCPT): a count, one entry offset per slot (0 for a hole),
// then the entries {name, code index}. Returned for tests that patch it.
ChunkBuilder& WriteScripts(GameDataWriter& writer, const std::vector<std::optional<ScriptDescription>>& scripts);
// The global initialisation chunk (GLOB): a count and the code indexes.
void WriteGlobalInits(GameDataWriter& writer, const std::vector<uint32_t>& codeIndexes);

}  // namespace gamedata
