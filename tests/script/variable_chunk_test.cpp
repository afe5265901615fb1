// The variable chunk: names resolved at load and their ids written along
// each name's reference chain, in both layouts; broken chunks and names that
// get no id; the code-locals table.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code_locals.h"
#include "runner/script/variable_chunk.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"
#include "tools/gamedata/variables_writer.h"

namespace variable_chunk_test {

class TextConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        char line[4096];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        text += line;
    }
    std::string text;
};

struct FatalExit {
    int code;
};
[[noreturn]] void Throw(int code) { throw FatalExit{code}; }

bool GetNothing(CInstance*, int32_t, RValue*) { return false; }

constexpr uint32_t kInstruction = 0xAAAAAAAA;
// Bits above the distance field: 28 bits from format 15 on, 29 before.
constexpr uint32_t kTopBits = 0xF0000000;
constexpr uint32_t kOldTopBits = 0xE0000000;

// Where a test's references lie: a chunk of {instruction, chain word} pairs.
struct References {
    gamedata::ChunkBuilder* chunk;
    gamedata::Label Add(uint32_t chainWord)
    {
        const gamedata::Label label = chunk->Here();
        chunk->U32(kInstruction);
        chunk->U32(chainWord);
        return label;
    }
};

class VariableChunk : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &m_debug;
        g_OutputConsole = &m_output;
        g_GameDataFatalExit = Throw;
        BuiltinVar_Clear();
        BuiltinVar_Add("x", GetNothing, nullptr);
    }
    void TearDown() override
    {
        GameData_Release();
        BuiltinVar_Clear();
        Variable_FreeTables();
    }

    // The first pass over a private copy, which keeps what the load wrote into it.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        GameData_Release();
        m_debug.text.clear();
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        g_GameData.data = data;
        g_GameData.size = static_cast<uint32_t>(bytes.size());
        return Code_Load(data, g_GameData.size);
    }

    // The chain word of the reference at byte `at` of the references chunk, after the load.
    static uint32_t ChainWord(uint32_t at)
    {
        uint32_t word = 0;
        std::memcpy(&word, g_GameData.data + DataOf("DAFL") + at + 4, 4);
        return word;
    }

    static uint32_t DataOf(const char* tag)
    {
        for (uint32_t i = 8; i + 8 <= g_GameData.size; i += 8 + Length(g_GameData.data, i))
            if (std::memcmp(g_GameData.data + i, tag, 4) == 0) return i + 8;
        return 0;
    }
    static uint32_t DataOfBytes(const std::vector<uint8_t>& bytes, const char* tag)
    {
        for (uint32_t i = 8; i + 8 <= bytes.size(); i += 8 + Length(bytes.data(), i))
            if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i + 8;
        return 0;
    }
    static uint32_t Length(const uint8_t* data, uint32_t chunkAt)
    {
        uint32_t length = 0;
        std::memcpy(&length, data + chunkAt + 4, 4);
        return length;
    }

    TextConsole m_debug;
    TextConsole m_output;
};

// hp: three references at 0, 8 and 24 (the one at 8 with bits above its
// distance set); speed: one at 32; x, a built-in variable: one at 40.
std::vector<uint8_t> ThreeNames(uint32_t version, gamedata::VariableCounts counts = {})
{
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    header.formatVersion = version;
    gamedata::WriteHeader(writer, header);
    References references{&writer.AddChunk("DAFL")};
    const gamedata::Label hp0 = references.Add(8);
    const gamedata::Label hp1 = references.Add((version >= 15 ? kTopBits : kOldTopBits) | 16);
    references.chunk->U64(0);
    const gamedata::Label hp2 = references.Add(0);
    const gamedata::Label speed = references.Add(0);
    const gamedata::Label x = references.Add(0);
    gamedata::WriteVariables(writer, {{"hp", {hp0, hp1, hp2}}, {"speed", {speed}}, {"x", {x}}}, version, counts);
    writer.AddStringChunk();
    return writer.Finish();
}

TEST_F(VariableChunk, EachReferenceOfANameReceivesItsId)
{
    ASSERT_TRUE(Load(ThreeNames(17, {3, 5, 9}))) << m_debug.text;
    EXPECT_EQ(ChainWord(0), 100000u);
    EXPECT_EQ(ChainWord(8), kTopBits | 100000u);
    EXPECT_EQ(ChainWord(24), 100000u);
    EXPECT_EQ(ChainWord(32), 100001u);
    EXPECT_EQ(ChainWord(40), 0u) << "a built-in variable's row";
    EXPECT_EQ(Variable_LookupInstanceId("speed"), 100001);
    EXPECT_TRUE(g_ErrorsThrow);

    EXPECT_EQ(g_VariableChunkCounts.instanceCount, 3);
    EXPECT_EQ(g_VariableChunkCounts.localCount, 5);
    EXPECT_EQ(g_VariableChunkCounts.thirdCount, 9);
    EXPECT_EQ(g_DefaultSlotCount, 5);
    ASSERT_TRUE(Load(ThreeNames(17, {3, 0, 0})));
    EXPECT_EQ(g_DefaultSlotCount, 2) << "a local count of 0 stands for 2";
}

TEST_F(VariableChunk, ADescriptionsVariablesTakeIdsInTheirOrder)
{
    // A game whose bytecode already holds its variables' ids lists their
    // names without references; the load gives them those ids.
    gamedata::GameDescription game;
    game.variables = {"box", "label", "e"};
    ASSERT_TRUE(Load(gamedata::WriteGameData(game))) << m_debug.text;
    EXPECT_EQ(Variable_LookupInstanceId("box"), 100000);
    EXPECT_EQ(Variable_LookupInstanceId("label"), 100001);
    EXPECT_EQ(Variable_LookupInstanceId("e"), 100002);
    EXPECT_EQ(g_VariableChunkCounts.instanceCount, 3);
}

TEST_F(VariableChunk, OlderFilesNameGlobalsAndChainBackwards)
{
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    header.formatVersion = 14;
    gamedata::WriteHeader(writer, header);
    References references{&writer.AddChunk("DAFL")};
    references.chunk->U64(0);
    const gamedata::Label second = references.Add(0);
    const gamedata::Label first = references.Add(kOldTopBits | 0x1ffffff8);  // a distance of -8
    gamedata::WriteVariables(writer, {{"first_name", {}}, {"score", {first, second}}, {"x", {}}}, 14);
    writer.AddStringChunk();
    g_DefaultSlotCount = 11;

    ASSERT_TRUE(Load(writer.Finish())) << m_debug.text;
    // The id takes the low 27 bits; the two distance bits above them stay.
    EXPECT_EQ(ChainWord(16), 0xF8000000u | 100001u);
    EXPECT_EQ(ChainWord(8), 100001u);
    EXPECT_STREQ(Variable_GlobalName(100001), "score");
    EXPECT_EQ(Variable_LookupInstanceId("score"), -1) << "older files name globals only";
    EXPECT_EQ(g_DefaultSlotCount, 11) << "older files have no header counts";
}

TEST_F(VariableChunk, BrokenChunksFailTheLoad)
{
    struct Case {
        const char* what;
        uint32_t version;
        const char* chunk;
        uint32_t at;  // byte of the chunk to overwrite
        uint32_t value;
        const char* message;
    };
    // The first record, {name, 0, 0, count, first}, follows 12 header bytes from format 15 on;
    // before, it is {name, count, first} at the start. hp's chain words are at 4, 12 and 28 of DAFL.
    const Case cases[] = {
        {"first reference past the end", 17, "VARI", 12 + 16, 0x7ffffff0u, "lies outside the file"},
        {"name outside the file", 17, "VARI", 12, 0x7ffffff0u, "Variable name 0"},
        {"more references than the file holds", 17, "VARI", 12 + 12, 0x40000000u, "more than the file can hold"},
        {"chain that runs past the end", 17, "DAFL", 12, 0x07fffff0u, "lies outside the file"},
        {"chain that leads before the file", 17, "DAFL", 4, 0x0f000000u, "lies outside the file"},
        {"older layout: first reference past the end", 14, "VARI", 8, 0xfffffff0u, "lies outside the file"},
        {"older layout: name outside the file", 14, "VARI", 0, 0xfffffff0u, "Variable name 0"},
        {"older layout: chain that runs past the end", 14, "DAFL", 4, 0x0ffffff0u, "lies outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = ThreeNames(c.version);
        ASSERT_TRUE(Load(bytes)) << m_debug.text;
        std::memcpy(bytes.data() + DataOf(c.chunk) + c.at, &c.value, 4);
        EXPECT_FALSE(Load(bytes));
        EXPECT_NE(m_debug.text.find(c.message), std::string::npos) << m_debug.text;
    }
}

// x, a built-in variable, gets id 0: once written into its reference, the
// distance to the next is 0 and a long count revisits that reference. What a
// chunk's chains may take in all is the file's words, so the load stays
// linear in the file whatever the counts say.
TEST_F(VariableChunk, ChainsTogetherTakeNoMoreStepsThanTheFileHasWords)
{
    std::vector<uint8_t> bytes = ThreeNames(17);
    const auto words = static_cast<uint32_t>(bytes.size() / 4);
    const uint32_t xCountAt = DataOfBytes(bytes, "VARI") + 12 + 40 + 12;
    const uint32_t fits = words - 3 - 1;  // hp takes 3 steps, speed 1
    std::memcpy(bytes.data() + xCountAt, &fits, 4);
    ASSERT_TRUE(Load(bytes)) << m_debug.text;
    const uint32_t oneTooMany = fits + 1;
    std::memcpy(bytes.data() + xCountAt, &oneTooMany, 4);
    EXPECT_FALSE(Load(bytes));
    EXPECT_NE(m_debug.text.find("Variable x claims " + std::to_string(oneTooMany) + " references"), std::string::npos)
        << m_debug.text;
}

TEST_F(VariableChunk, ANameWithoutIdEndsTheProcess)
{
    for (uint32_t version : {14u, 17u}) {
        SCOPED_TRACE(version);
        gamedata::GameDataWriter writer;
        gamedata::HeaderDescription header;
        header.formatVersion = version;
        gamedata::WriteHeader(writer, header);
        gamedata::WriteVariables(writer, {{"fine", {}}, {"", {}}, {"later", {}}}, version);
        writer.AddStringChunk();
        m_output.text.clear();
        try {
            Load(writer.Finish());
            ADD_FAILURE() << "the load went on";
        } catch (const FatalExit& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        EXPECT_NE(m_output.text.find("Error on load\nUnable to find variable \n"), std::string::npos) << m_output.text;
        g_ErrorAbortRequested = false;
    }
}

TEST_F(VariableChunk, AChunkWithoutRecordsLeavesTheTablesEmpty)
{
    Variable_InitNameTables(0, 1);
    Variable_ResolveName("stale");
    Variable_FreeTables();
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, gamedata::HeaderDescription{});
    gamedata::WriteVariables(writer, {}, 17, {4, 4, 4});
    writer.AddStringChunk();
    EXPECT_TRUE(Load(writer.Finish())) << m_debug.text;
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
    EXPECT_TRUE(g_ErrorsThrow);
}

TEST_F(VariableChunk, CodeLocalsKeepTheirNamesInTableOrder)
{
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, gamedata::HeaderDescription{});
    gamedata::ChunkBuilder& table = writer.AddChunk("DAFL");
    table.U32(0xDEAD);  // the table need not start the chunk
    table.U32(2);
    table.U32(2);
    table.StringRef("code_first");
    table.U32(1);
    table.StringRef("b");
    table.U32(0);
    table.StringRef("a");
    table.U32(0);
    table.StringRef("code_second");
    writer.AddStringChunk();
    std::vector<uint8_t> bytes = writer.Finish();
    ASSERT_TRUE(Load(bytes));

    ChunkView view;
    view.file = bytes.data();
    view.fileSize = static_cast<uint32_t>(bytes.size());
    view.start = DataOf("DAFL");
    view.length = Length(bytes.data(), view.start - 8);
    ASSERT_TRUE(Variable_LoadCodeLocals(view, 4));
    ASSERT_EQ(Variable_CodeLocalsCount(), 2);
    const CodeLocals* first = Variable_GetCodeLocals(0);
    EXPECT_STREQ(first->codeName, "code_first");
    ASSERT_EQ(first->count, 2);
    EXPECT_STREQ(first->names[0], "b");
    EXPECT_STREQ(first->names[1], "a");
    EXPECT_EQ(Variable_GetCodeLocals(1)->count, 0);
    EXPECT_EQ(Variable_GetCodeLocals(2), nullptr);

    const uint32_t outside = 0x7ffffff0u;
    std::memcpy(bytes.data() + view.start + 4 + 4 + 8 + 4, &outside, 4);  // the first local's name
    EXPECT_FALSE(Variable_LoadCodeLocals(view, 4));
    const uint32_t tooMany = 1000;
    std::memcpy(bytes.data() + view.start + 4, &tooMany, 4);
    EXPECT_FALSE(Variable_LoadCodeLocals(view, 4));
    Variable_FreeCodeLocals();
}

}  // namespace variable_chunk_test
