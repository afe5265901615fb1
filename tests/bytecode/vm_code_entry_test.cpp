// Units written by the game-data writer in bytecode form, read back from the
// file and run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/bytecode/vm_code_entry.h"
#include "runner/bytecode/vm_code_units.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/script/code.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/code_writer.h"

namespace vm_code_entry_test {

using vm_test_support::Real;

class CodeEntries : public test_support::RunnerTest {};

// Takes the whole path: assemble, write a chunk, read each entry back, then run the first unit
// from what was read.
TEST_F(CodeEntries, WrittenUnitsReadBackWithTheirCountsAndLines)
{
    AssembledUnit first;
    AssembledUnit second;
    std::string error;
    ASSERT_TRUE(VM_Assemble("push.d 1.5\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n", &first, &error)) << error;
    ASSERT_TRUE(VM_Assemble("exit.i\n", &second, &error)) << error;
    gamedata::GameDataWriter writer;
    writer.AddStringChunk();
    // The distinct counts 3 and 2 would show up a swap of the two fields. The second unit has no
    // line pairs, which is checked further down.
    gamedata::WriteBytecode(writer, {{"gml_Script_sum", first.words, 3, 2, {{0, 0}, {24, 7}}},
                                     {"gml_Script_none", second.words, 0, 0, {}}});
    std::vector<uint8_t> file = writer.Finish();
    const ChunkView chunk = FindChunk(file, "CODE");
    ASSERT_NE(chunk.file, nullptr);

    VMCodeEntry entry;
    ASSERT_TRUE(VM_ReadCodeEntry(chunk, 0, &entry));
    EXPECT_STREQ(entry.name, "gml_Script_sum");
    // The size is in bytes while the assembler gives 32-bit words, hence the factor of 4.
    EXPECT_EQ(entry.size, static_cast<int32_t>(first.words.size() * 4));
    EXPECT_EQ(entry.localsCount, 3);
    EXPECT_EQ(entry.argumentWord, 2);
    EXPECT_EQ(std::memcmp(entry.bytecode, first.words.data(), static_cast<size_t>(entry.size)), 0);
    VMBuffer lines(entry.linePairs, entry.linePairBytes);
    // Offset 28 has no pair of its own. The lookup has to fall back to the pair starting at 24,
    // whose character offset is 7.
    const LinePair* pair = DebugInfo_FindEntry(&lines, 28);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(LinePair_CharOffset(pair), 7);

    VMBuffer buffer(entry.bytecode, entry.size, entry.localsCount, entry.argumentWord);
    // The unit is filled in by hand with buffers on the stack, so this test sets no code chunk and
    // installs no hooks.
    CCode code(0);
    code.m_pName = entry.name;
    code.m_pBytecode = &buffer;
    code.m_pLineInfo = &lines;
    RValue result = Real(0);
    VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    // 1.5 + 2 is exact in binary, so plain equality will do.
    EXPECT_EQ(result.real, 3.5);

    // The same entry object is reused, so the null check also shows that the first unit's line
    // pairs don't linger. Index 2 is one past the last unit.
    ASSERT_TRUE(VM_ReadCodeEntry(chunk, 1, &entry));
    EXPECT_EQ(entry.linePairs, nullptr);
    EXPECT_FALSE(VM_ReadCodeEntry(chunk, 2, &entry));
}

// Each unit made from an entry has a buffer of its own, which its deletion
// frees with the tables the buffer prepared.
TEST_F(CodeEntries, AUnitsDeletionFreesItsBuffer)
{
    AssembledUnit unit;
    std::string error;
    ASSERT_TRUE(VM_Assemble("push.d 1\nconv.d.v\nret.v\n", &unit, &error)) << error;
    gamedata::GameDataWriter writer;
    writer.AddStringChunk();
    gamedata::WriteBytecode(writer, {{"gml_Script_one", unit.words, 0, 0, {{0, 0}}}});
    std::vector<uint8_t> file = writer.Finish();
    // The view holds a raw pointer into the file, so the vector must stay alive while units are
    // made from it.
    VM_SetCodeChunk(FindChunk(file, "CODE"));
    Runner_InstallBytecodeHooks();
    // Later checks compare against this starting count, so buffers prepared elsewhere don't
    // matter.
    const int32_t prepared = VMBuffer_PreparedCount();
    {
        // Both units are made from entry 0, yet their buffers must differ. The inner block ends
        // their lives before the final count.
        CCode first(0);
        CCode second(0);
        ASSERT_NE(first.m_pBytecode, nullptr);
        EXPECT_NE(first.m_pBytecode, second.m_pBytecode);
        EXPECT_NE(first.m_pLineInfo, nullptr);
        RValue result = Real(0);
        Code_Execute(nullptr, nullptr, &first, &result, 0);
        EXPECT_EQ(result.real, 1.0);
        // Two units exist but only the first has run, so the count rises by one.
        EXPECT_EQ(VMBuffer_PreparedCount(), prepared + 1);
    }
    EXPECT_EQ(VMBuffer_PreparedCount(), prepared);
    VM_FreeCodeUnits();
}

TEST_F(CodeEntries, AnEntryPointingOutsideTheFileIsRefused)
{
    gamedata::GameDataWriter writer;
    writer.AddStringChunk();
    gamedata::WriteBytecode(writer, {{"gml_Script_cut", {0x9D020000u}, 0, 0, {{0, 0}}}});
    std::vector<uint8_t> file = writer.Finish();
    ChunkView chunk = FindChunk(file, "CODE");
    uint32_t entry = 0;
    // Skips the chunk's first four bytes to reach the offset of entry 0, which counts from the
    // start of the file.
    std::memcpy(&entry, chunk.Data() + 4, 4);
    const struct {
        uint32_t at;
        uint32_t word;
    } breaks[] = {
        {entry + 4, 0x7ffffff0u},   // length beyond the file
        {entry + 4, 2},             // length not in words
        {entry + 12, 0x80000000u},  // bytecode before the file
        {entry + 16, 8},            // entry offset beyond the bytecode
        {entry + 20, 0x7ffffff0u},  // line record beyond the file
    };
    for (const auto& b : breaks) {
        // A fresh copy for each case keeps one broken field from hiding another.
        std::vector<uint8_t> broken = file;
        std::memcpy(&broken[b.at], &b.word, 4);
        ChunkView view = chunk;
        view.file = broken.data();
        VMCodeEntry read;
        EXPECT_FALSE(VM_ReadCodeEntry(view, 0, &read)) << b.at - entry;
    }
}

}  // namespace vm_code_entry_test
