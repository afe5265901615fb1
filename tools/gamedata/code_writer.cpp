/*
 * Writes the CODE and FUNC chunks. CODE comes in two forms, entries with no bytecode or entries
 * with real units, and each writer adds its own chunk. Both start with a table of offsets to the
 * entries. The bytecode form writes all the entries first and the code after them, then goes back
 * to patch each entry's relative offsets.
 */
#include "tools/gamedata/code_writer.h"

#include "tools/gamedata/chunk_builder.h"

namespace gamedata {

void WriteCode(GameDataWriter& writer, const std::vector<std::string>& names, uint32_t formatVersion)
{
    ChunkBuilder& chunk = writer.AddChunk("CODE");
    chunk.U32(static_cast<uint32_t>(names.size()));
    const uint32_t tableAt = chunk.Size();
    chunk.Pad(4 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        chunk.PatchLabelRef(tableAt + static_cast<uint32_t>(4 * i), chunk.Here());
        chunk.StringRef(names[i]);
        chunk.U32(0);  // no bytecode
        // An entry is 8 bytes long below version 15 and 20 bytes from there on.
        if (formatVersion >= 15) {
            chunk.U32(0);
            chunk.I32(0);  // the (empty) bytecode starts right here
            chunk.U32(0);  // walked
        }
    }
}

void WriteBytecode(GameDataWriter& writer, const std::vector<BytecodeUnit>& units)
{
    ChunkBuilder& chunk = writer.AddChunk("CODE");
    chunk.U32(static_cast<uint32_t>(units.size()));
    const uint32_t tableAt = chunk.Size();
    chunk.Pad(4 * units.size());
    std::vector<uint32_t> entries;
    for (size_t i = 0; i < units.size(); ++i) {
        const BytecodeUnit& unit = units[i];
        chunk.PatchLabelRef(tableAt + static_cast<uint32_t>(4 * i), chunk.Here());
        // The entry's start is kept because its bytecode and line offsets are known only in the
        // second loop.
        entries.push_back(chunk.Size());
        chunk.StringRef(unit.name);
        chunk.U32(static_cast<uint32_t>(unit.words.size() * 4));
        // Two halves share a word: 3 locals and an argument word of 2 give 0x00020003.
        chunk.U32(static_cast<uint32_t>(unit.localsCount) | static_cast<uint32_t>(unit.argumentWord) << 16);
        chunk.I32(0);  // the bytecode, patched below
        chunk.U32(0);  // the unit starts at its bytecode's start
        chunk.I32(0);  // the line record, patched below
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const BytecodeUnit& unit = units[i];
        const uint32_t entry = entries[i];
        // The offset counts from the word that holds it, not from the file's start. With a single
        // unit the entry is at 8, this word at 20 and the bytecode at 32, so it holds 12.
        chunk.PatchU32(entry + 12, chunk.Size() - (entry + 12));
        for (uint32_t word : unit.words) chunk.U32(word);
        // A unit without lines keeps 0 as its line offset.
        if (unit.lines.empty()) continue;
        chunk.PatchU32(entry + 20, chunk.Size() - (entry + 20));
        // Counts words, not pairs: three pairs give 6.
        chunk.U32(static_cast<uint32_t>(unit.lines.size() * 2));
        for (const auto& [codeOffset, charOffset] : unit.lines) {
            chunk.I32(codeOffset);
            chunk.I32(charOffset);
        }
    }
}

void WriteFunctions(GameDataWriter& writer, const std::vector<std::string>& names,
                    const std::vector<CodeLocalsDescription>& codeLocals, uint32_t formatVersion)
{
    ChunkBuilder& chunk = writer.AddChunk("FUNC");
    if (formatVersion >= 15) chunk.U32(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names) {
        chunk.StringRef(name);
        chunk.U32(0);  // references
        chunk.U32(0);  // first reference
    }
    // Below version 15 the chunk is only 12-byte function records, with no count in front and no
    // locals after them.
    if (formatVersion < 15) return;
    chunk.U32(static_cast<uint32_t>(codeLocals.size()));
    for (const CodeLocalsDescription& unit : codeLocals) {
        chunk.U32(static_cast<uint32_t>(unit.locals.size()));
        chunk.StringRef(unit.codeName);
        for (size_t i = 0; i < unit.locals.size(); ++i) {
            // Each local is stored with its position in the unit's list, starting at 0.
            chunk.U32(static_cast<uint32_t>(i));
            chunk.StringRef(unit.locals[i]);
        }
    }
}

}  // namespace gamedata
