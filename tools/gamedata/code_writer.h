#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gamedata {

class GameDataWriter;

// The CODE chunk: one entry per name, without bytecode (the game's code is compiled).
void WriteCode(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion);

// A code unit in bytecode form (README.md, "Code in bytecode form").
struct BytecodeUnit {
    std::string name;
    std::vector<uint32_t> words;
    uint16_t localsCount = 0;
    uint16_t argumentWord = 0;  // declared arguments (low 13 bits) and flags
    // {code offset, character offset} pairs, sorted by code offset; none: no line record.
    std::vector<std::pair<int32_t, int32_t>> lines;
};
// The CODE chunk of units carrying bytecode (format 15 and later).
void WriteBytecode(GameDataWriter& writer, const std::vector<BytecodeUnit>& units);
// One code unit's local variable names, in the order the debugger lists them.
struct CodeLocalsDescription {
    std::string codeName;
    std::vector<std::string> locals;
};
// The FUNC chunk: the function names, each with no references, and from
// format 15 on the code-locals table after them.
void WriteFunctions(GameDataWriter& writer, const std::vector<std::string>& names,
                    const std::vector<CodeLocalsDescription>& codeLocals, uint32_t formatVersion);

}  // namespace gamedata
