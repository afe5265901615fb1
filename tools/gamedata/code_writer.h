#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

class GameDataWriter;

// The CODE chunk: one entry per name, without bytecode (the game's code is compiled).
void WriteCode(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion);
// The FUNC chunk: the function names, each with no references.
void WriteFunctions(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion);

}  // namespace gamedata
