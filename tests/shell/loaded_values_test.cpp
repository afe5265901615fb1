// Values the loader hands to the running game: every one that passes the
// chunk's structure checks must still name something the game has (a room,
// a row of the compiled code, a window size a screen can hold), and every
// count it walks must stay within the file. A sound game loads; each broken
// copy of it is refused with a line saying what is wrong.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_table.h"
#include "runner/room/room_table.h"
#include "runner/script/code_locals.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace loaded_values_test {

using test_support::CapturingConsole;

struct FatalExit {};
[[noreturn]] void ThrowInsteadOfExit(int) { throw FatalExit{}; }

// The compiled code of the test game: one script row, so code index 0 is
// the only one a file may name.
RValue* qwl_Script_only(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }
OVCVarRow s_onlyId{"qwl_Script_only", 0};
OVCScriptRow s_scripts[] = {{"qwl_Script_only", reinterpret_cast<void*>(qwl_Script_only), &s_onlyId}};
OVCVarRow* s_noRows[] = {nullptr};
OVCLinkRecord s_link{nullptr, 0, 0, 0, 1, s_noRows, s_noRows, s_scripts, nullptr};

uint32_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag)
{
    for (uint32_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], tag, 4) == 0) return at + 8;
        at += 8 + length;
    }
    return 0;
}
void PutWord(std::vector<uint8_t>& bytes, uint32_t at, uint32_t word) { std::memcpy(&bytes[at], &word, 4); }

// A chunk of words added at the end, the size word kept honest.
void AppendChunk(std::vector<uint8_t>& bytes, const char* tag, const std::vector<uint32_t>& words)
{
    const auto at = static_cast<uint32_t>(bytes.size());
    bytes.resize(at + 8 + 4 * words.size());
    std::memcpy(&bytes[at], tag, 4);
    PutWord(bytes, at + 4, static_cast<uint32_t>(4 * words.size()));
    for (size_t i = 0; i < words.size(); ++i) PutWord(bytes, at + 8 + 4 * static_cast<uint32_t>(i), words[i]);
    PutWord(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
}

// Every kind of value checked, each naming what the game has.
gamedata::GameDescription SoundGame(uint32_t version = 17)
{
    gamedata::GameDescription game;
    game.header.formatVersion = version;
    game.header.name = "values";
    game.header.roomOrder = {1, 0};
    game.codeEntries = {"qwl_Script_only"};
    game.functions = {"abs"};
    game.codeLocals = {{"qwl_Script_only", {"count", "total"}}, {"qwl_Script_none", {}}};
    game.globalInits = {0};
    gamedata::ObjectDescription object;
    object.name = "obj_thing";
    object.events = {{0, 0, 0}};
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_first";
    room.creationCode = 0;
    gamedata::RoomInstanceDescription placed;
    placed.id = 100001;
    placed.creationCode = 0;
    placed.preCreationCode = 0;
    room.instances = {placed};
    game.rooms = {room, room};
    game.rooms[1]->name = "rm_second";
    gamedata::TextureImageDescription image;
    image.name = "spr_dot";
    image.width = image.height = 2;
    image.pixels.assign(4, 0xFF00FF00u);
    game.images = {image};
    game.texturePageSize = 8;
    game.textureGroups = {{"Default", "", "", false, {0}}};
    return game;
}

class LoadedValues : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &m_console;
        g_GameDataFatalExit = ThrowInsteadOfExit;
        g_pLinkRecord = &s_link;
    }
    void TearDown() override
    {
        Release();
        // A load with compiled code readies the name tables and makes errors throw.
        Variable_FreeTables();
    }

    static void Release()
    {
        Room_FreeAll();
        test_support::ReleaseGame();
    }

    // Both passes over a private copy, as start-up runs them.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        Release();
        m_console.text.clear();
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size() + 1));
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        const auto size = static_cast<uint32_t>(bytes.size());
        bool loaded = false;
        try {
            // released by GameData_Release whatever happened
            loaded = static_cast<bool>(Game_LoadBlock(data, size));
        } catch (const FatalExit&) {
            ADD_FAILURE() << "the load ended the process:\n" << m_console.text;
        }
        g_GameData.data = data;
        return loaded;
    }

    CapturingConsole m_console;
};

TEST_F(LoadedValues, TheSoundGameLoadsInBothLayouts)
{
    for (uint32_t version : {14u, 17u}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Load(gamedata::WriteGameData(SoundGame(version)))) << m_console.text;
        EXPECT_EQ(Room_First(), 1);
        EXPECT_EQ(Room_Next(1), 0);
        // The newer layout's function chunk carries each unit's local names, for the debugger.
        if (version < 15) {
            EXPECT_EQ(Variable_CodeLocalsCount(), 0);
            continue;
        }
        ASSERT_EQ(Variable_CodeLocalsCount(), 2);
        const CodeLocals* only = Variable_GetCodeLocals(0);
        EXPECT_STREQ(only->codeName, "qwl_Script_only");
        ASSERT_EQ(only->count, 2);
        EXPECT_STREQ(only->names[0], "count");
        EXPECT_STREQ(only->names[1], "total");
        EXPECT_EQ(Variable_GetCodeLocals(1)->count, 0);
    }
}

// The container's tag is not checked; a file of the container alone reads
// nothing and fails the load, having no game. The first pass reads a GEN7 or
// GENL header as GEN8's, which the chunk pass then does not know.
TEST_F(LoadedValues, TheFirstPassReadsAnyContainerAndOlderHeaderTags)
{
    CapturingConsole errors;
    tagIConsole* const savedErrors = g_ErrorConsole;
    g_ErrorConsole = &errors;
    std::vector<uint8_t> untagged = gamedata::WriteGameData(SoundGame());
    std::memcpy(untagged.data(), "WXYZ", 4);
    EXPECT_TRUE(Load(untagged)) << m_console.text;
    EXPECT_FALSE(Load({'F', 'O', 'R', 'M', 0, 0, 0, 0}));
    EXPECT_NE(m_console.text.find("has no header chunk (GEN8)"), std::string::npos) << m_console.text;
    for (const char* tag : {"GEN7", "GENL"}) {
        SCOPED_TRACE(tag);
        gamedata::GameDescription game = SoundGame();
        game.header.windowWidth = 1000;
        std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        std::memcpy(&bytes[ChunkData(bytes, "GEN8") - 8], tag, 4);
        errors.text.clear();
        EXPECT_FALSE(Load(bytes));
        EXPECT_EQ(g_GameHeader.windowWidth, 1000);
        EXPECT_NE(errors.text.find(std::string("unknown Chunk ") + tag + ":"), std::string::npos) << errors.text;
    }
    g_ErrorConsole = savedErrors;
}

struct Broken {
    const char* what;
    std::function<void(gamedata::GameDescription&)> describe;
    std::function<void(std::vector<uint8_t>&)> patch;
    const char* message;
};

void Keep(gamedata::GameDescription&) {}
void AsWritten(std::vector<uint8_t>&) {}

TEST_F(LoadedValues, BrokenValuesAreRefusedSayingWhatIsWrong)
{
    using Game = gamedata::GameDescription;
    using Bytes = std::vector<uint8_t>;
    const Broken cases[] = {
        // The container and its header.
        {"shorter than the container", Keep, [](Bytes& b) { b = {'F', 'O', 'R', 'M', 0}; }, "too short for its header"},
        {"window width INT_MIN", [](Game& g) { g.header.windowWidth = INT_MIN; }, AsWritten,
         "window size -2147483648 x 480 is outside 1 to 16384"},
        {"window height 0", [](Game& g) { g.header.windowHeight = 0; }, AsWritten, "window size 800 x 0"},
        {"window wider than any screen", [](Game& g) { g.header.windowWidth = 16385; }, AsWritten,
         "window size 16385 x 480"},
        // Room indexes of the room order.
        {"room order entry 0x7FFFFFFF",
         [](Game& g) {
             g.header.roomOrder = {0, 0x7FFFFFFF};
         },
         AsWritten, "room order entry 1 names room 2147483647, which the ROOM chunk does not hold"},
        {"room order entry below 0", [](Game& g) { g.header.roomOrder = {-3}; }, AsWritten, "entry 0 names room -3"},
        {"room order entry naming an empty slot", [](Game& g) { g.rooms[1].reset(); }, AsWritten,
         "entry 0 names room 1"},
        {"room order without a ROOM chunk", [](Game& g) { g.rooms.clear(); }, AsWritten, "entry 0 names room 1"},
        // Loop counts: the references of one FUNC record, in both layouts.
        {"FUNC chain of 2^32 - 1 references", Keep,
         [](Bytes& b) { PutWord(b, ChunkData(b, "FUNC") + 4 + 4, 0xFFFFFFFFu); },
         "Function abs claims 4294967295 references"},
        {"older FUNC chain of 2^32 - 1 references", [](Game& g) { g.header.formatVersion = 14; },
         [](Bytes& b) { PutWord(b, ChunkData(b, "FUNC") + 4, 0xFFFFFFFFu); },
         "Function abs claims 4294967295 references"},
        // The code-locals table after the one FUNC record: its count, then the first unit's.
        {"code-locals count past the chunk", Keep, [](Bytes& b) { PutWord(b, ChunkData(b, "FUNC") + 16, 1000); },
         "The code-locals table is cut off"},
        {"code-local name outside the file", Keep,
         [](Bytes& b) { PutWord(b, ChunkData(b, "FUNC") + 16 + 4 + 8 + 4, 0x7FFFFFF0u); },
         "names a text outside the file"},
        // Code indexes, against the one compiled row.
        {"GLOB entry past the compiled code",
         [](Game& g) {
             g.globalInits = {0, 3};
         },
         AsWritten, "GLOB entry 1 names code 3, which the game does not have"},
        {"QWEN entry past the compiled code", Keep,
         [](Bytes& b) {
             AppendChunk(b, "QWEN", {1, 9});
         },
         "QWEN entry 0 names code 9"},
        {"room creation code", [](Game& g) { g.rooms[1]->creationCode = 4; }, AsWritten,
         "Room 1: its creation code names code 4"},
        {"instance creation code", [](Game& g) { g.rooms[0]->instances[0].creationCode = 5; }, AsWritten,
         "Room 0: an instance's creation code names code 5"},
        {"instance pre-creation code", [](Game& g) { g.rooms[0]->instances[0].preCreationCode = -2; }, AsWritten,
         "Room 0: an instance's pre-creation code names code -2"},
        {"object event code",
         [](Game& g) {
             g.objects[0]->events = {{3, 0, 6}};
         },
         AsWritten, "Object 0: event 3:0 names code 6"},
        // Chunk versions.
        {"TGIN of version 2", Keep, [](Bytes& b) { PutWord(b, ChunkData(b, "TGIN"), 2); },
         "TGIN is of version 2; only versions 0 and 1"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        gamedata::GameDescription game = SoundGame();
        c.describe(game);
        std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        c.patch(bytes);
        EXPECT_FALSE(Load(bytes));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
    }
}

}  // namespace loaded_values_test
