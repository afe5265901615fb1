/*
 * Checks that game data written by the gamedata tools loads into the runner's globals, and that
 * damaged data is refused with a message. Bytes go in by two routes: the fixture's Load hands a
 * memory copy to Game_LoadBlock, while the file tests write to the temporary folder and call
 * Game_Load. Results are then read back from process-wide state such as g_GameHeader,
 * g_StringTable and the code lists, so Load and the teardown release the previous game. The last
 * test covers only the JSON parser that fills the same descriptions, and loads nothing.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

namespace {

using test_support::CapturingConsole;

class GameData : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Both consoles point at one capture, so a test finds a message whichever of the two the
        // loader writes to.
        g_DebugConsole = &m_console;
        g_ErrorConsole = &m_console;
        ErrorSettings_SetHeadless(true);
    }
    void TearDown() override { GameData_Release(); }

    // Loads the bytes as a file would be: both passes over a private copy.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        // The previous game goes first, because a test may call Load many times and the globals
        // hold one game at a time.
        GameData_Release();
        // The extra byte keeps the allocation above zero for an empty file. The block is not freed
        // here: it stays with the game data until GameData_Release.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size() + 1));
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        const auto size = static_cast<uint32_t>(bytes.size());
        return static_cast<bool>(Game_LoadBlock(data, size));
    }

    // The text piles up over several loads within a test, so a test that looks for a particular
    // message clears it first.
    CapturingConsole m_console;
};

// A description with a distinct value in each header field, so that two swapped fields would show
// up. The same values go in whatever the version; the expectations in the tests say which of them
// an older layout loses.
gamedata::GameDescription Described(uint32_t version)
{
    gamedata::GameDescription description;
    description.header.formatVersion = version;
    description.header.name = "the name";
    description.header.configName = "Release";
    description.header.gameName = "corvellan";
    description.header.displayName = "Corvellan";
    description.header.gameId = 4242;
    description.header.lastInstanceId = 100123;
    description.header.lastTileId = 10000456;
    description.header.windowWidth = 1280;
    description.header.windowHeight = 720;
    description.header.windowFlags = 0x22;
    description.header.featureMask = 0x1234567890ull;
    description.header.roomOrder = {2, 0, 1};
    description.header.gameSpeed = 50.0f;
    // The empty string sits in the middle so that a wrong step over a zero-length entry would
    // spoil the third one.
    description.strings = {"first", "", "third string"};
    // The fill value matters: room slots are optional, and a plain resize would leave three empty
    // ones. The order {2, 0, 1} needs rooms 0 to 2 to exist.
    description.rooms.resize(3, gamedata::RoomDescription{});
    return description;
}

// The header alone, written without the rooms its order would name.
gamedata::HeaderDescription HeaderWithoutRooms()
{
    gamedata::HeaderDescription header = Described(17).header;
    // The callers add no room chunk, and an order entry naming a room the file lacks is refused.
    header.roomOrder.clear();
    return header;
}

TEST_F(GameData, HeaderAndStringsReadBackFieldForField)
{
    // The versions stand on both sides of the points where the layout grows: 8, 10, 12, 14 and 15.
    // The room count cuts the order short, and names says whether the three optional names are
    // written.
    struct Case {
        uint32_t version;
        size_t rooms;
        bool names;
    } cases[] = {{17, 3, true}, {17, 0, true}, {15, 1, false}, {14, 0, true},
                 {12, 2, true}, {10, 3, true}, {8, 1, true},   {7, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.rooms << " rooms");
        gamedata::GameDescription description = Described(c.version);
        // Keeps a prefix of {2, 0, 1}: one room gives {2}, two give {2, 0}. The description still
        // holds three rooms, so each prefix names rooms that exist.
        description.header.roomOrder.resize(c.rooms);
        if (!c.names) {
            description.header.configName.reset();
            description.header.gameName.reset();
            description.header.displayName.reset();
        }
        // Zero is neither of the rates expected below, so the clock check passes only if this load
        // set the rate, not one from an earlier case.
        GameClock_SetFPS(&g_GameClock, 0);
        ASSERT_TRUE(Load(gamedata::WriteGameData(description))) << m_console.text;

        const GameHeader& header = g_GameHeader;
        EXPECT_EQ(header.formatVersion, c.version);
        EXPECT_EQ(header.debugByte, 1);
        EXPECT_EQ(header.newFormat, c.version >= 15);
        EXPECT_STREQ(header.name, "the name");
        // A missing configuration name falls back to a default text, while a missing game or
        // display name reads as null.
        EXPECT_STREQ(header.configName, c.names ? "Release" : "Default");
        if (c.names) {
            EXPECT_STREQ(header.gameName, "corvellan");
        } else {
            EXPECT_EQ(header.gameName, nullptr);
        }
        // The display name needs both: it must be written, and the version must be at least 10.
        // Version 8 with names still gives null.
        const bool hasDisplayName = c.names && c.version >= 10;
        if (hasDisplayName) {
            EXPECT_STREQ(header.displayName, "Corvellan");
        } else {
            EXPECT_EQ(header.displayName, nullptr);
        }
        EXPECT_EQ(header.gameId, 4242u);
        EXPECT_EQ(header.lastInstanceId, 100123u);
        EXPECT_EQ(header.lastTileId, 10000456u);
        // Before version 8 the file's 1280 x 720 and flags 0x22 do not come through and the
        // built-in window values stand.
        EXPECT_EQ(header.windowWidth, c.version >= 8 ? 1280 : 800);
        EXPECT_EQ(header.windowHeight, c.version >= 8 ? 720 : 480);
        EXPECT_EQ(header.windowFlags, c.version >= 8 ? 0x22u : 0x2u);
        // Before version 12 all 64 bits are set, so a game without a mask has no feature switched
        // off.
        EXPECT_EQ(header.featureMask, c.version >= 12 ? 0x1234567890ull : ~0ull);
        ASSERT_EQ(header.roomOrderCount, static_cast<int32_t>(c.rooms));
        for (size_t i = 0; i < c.rooms; ++i) {
            uint32_t room = 0;
            // The offset counts from the start of the file, not of the chunk, and entries are 4
            // bytes apart: entry 2 lies 8 bytes after it. Copying the bytes needs no alignment.
            std::memcpy(&room, g_GameData.data + header.roomOrderOffset + 4 * i, 4);
            EXPECT_EQ(room, static_cast<uint32_t>(description.header.roomOrder[i]));
        }
        EXPECT_EQ(header.hasGameSpeed, c.version >= 14);
        EXPECT_EQ(GameClock_GetFPS(&g_GameClock), c.version >= 14 ? 50.0 : 30.0);

        // At least three, since the table may hold more than the description's own strings, but
        // those must come first, at indexes 0 to 2.
        ASSERT_GE(g_StringTable.count, 3u);
        EXPECT_STREQ(GameData_GetString(0), "first");
        EXPECT_STREQ(GameData_GetString(1), "");
        EXPECT_STREQ(GameData_GetString(2), "third string");
        // The count itself is the first index past the end, and it gives null.
        EXPECT_EQ(GameData_GetString(g_StringTable.count), nullptr);
    }
}

TEST_F(GameData, ListsAndSkippedChunks)
{
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, HeaderWithoutRooms());
    gamedata::ChunkBuilder& glob = writer.AddChunk("GLOB");
    // A list chunk is a count followed by that many words, here 2 and then 7 and 9.
    glob.U32(2);
    glob.U32(7);
    glob.U32(9);
    writer.AddChunk("QWEN").U32(0);
    writer.AddChunk("ZERO");  // an unknown tag with no data is skipped, not refused
    gamedata::ChunkBuilder& skipped = writer.AddChunk("DAFL");
    skipped.U32(123);
    ASSERT_TRUE(Load(writer.Finish())) << m_console.text;
    EXPECT_EQ(g_GlobalInitCodes.count, 2u);
    EXPECT_EQ(GameData_ListEntry(g_GlobalInitCodes, 1), 9u);
    // An index equal to the count reads as 0 and does not touch the words after the list.
    EXPECT_EQ(GameData_ListEntry(g_GlobalInitCodes, 2), 0u);
    EXPECT_EQ(g_GameEndCodes.count, 0u);
    EXPECT_EQ(m_console.text.find("unknown Chunk"), std::string::npos);
}

// A good file and the ways it can be broken.
std::vector<uint8_t> GoodFile()
{
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, HeaderWithoutRooms());
    writer.AddStringChunk({"one", "two"});
    gamedata::ChunkBuilder& glob = writer.AddChunk("GLOB");
    glob.U32(1);
    glob.U32(3);
    return writer.Finish();
}

// Overwrites four bytes in the machine's own byte order. The caller must keep at + 4 within the
// vector, as nothing here checks it.
void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
// Gives the position of the tag itself: the length word is at +4 and the data at +8. The scan
// moves byte by byte and starts at 8, past the container's tag and size word, so 0 can only mean
// that the tag was not found.
size_t FindTag(const std::vector<uint8_t>& bytes, const char* tag)
{
    for (size_t i = 8; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i;
    return 0;
}

TEST_F(GameData, BrokenFilesFailWithAMessage)
{
    const std::vector<uint8_t> good = GoodFile();
    // The unchanged file must load first, otherwise the refusals below would prove nothing about
    // the single change made in each copy.
    ASSERT_TRUE(Load(good)) << m_console.text;
    const size_t gen8 = FindTag(good, "GEN8");
    const size_t strg = FindTag(good, "STRG");
    const size_t glob = FindTag(good, "GLOB");

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // Works on a fresh copy of the good file, so changes never add up from case to case.
    auto mutated = [&](const char* what, const char* message, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({what, bytes, message});
    };
    // Cut inside each chunk, with the size word kept honest so the walk itself must notice.
    for (size_t cut : {gen8 + 4, gen8 + 20, strg + 6, strg + 30, glob + 9}) {
        mutated("truncated", "Game data:", [cut](std::vector<uint8_t>& bytes) {
            bytes.resize(cut);
            // The size word counts what follows the first 8 bytes: a file cut to 12 bytes stores
            // 4.
            SetWord(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
        });
    }
    mutated("header cut to a few words", "truncated", [gen8](std::vector<uint8_t>& bytes) {
        SetWord(bytes, gen8 + 4, 12);  // the header claims 12 bytes; the rest reads as further chunks
    });
    mutated("wrong size word", "size word", [](std::vector<uint8_t>& bytes) { SetWord(bytes, 4, 12345); });
    // The full length is 8 more than the right value, the easy mistake of counting the container's
    // own tag and size word.
    mutated("size word of a longer file", "size word",
            [](std::vector<uint8_t>& bytes) { SetWord(bytes, 4, static_cast<uint32_t>(bytes.size())); });
    // The second word of the header's data is a string offset.
    mutated("string offset past the end", "outside the file",
            [gen8](std::vector<uint8_t>& bytes) { SetWord(bytes, gen8 + 8 + 4, 0x7fffffff); });
    // The count is at +8 and the entries follow it, so +16 is the entry of string 1. Adding as
    // little as 16 to this value wraps to 0 in 32 bits, so a bounds check must not rely on such a
    // sum.
    mutated("string table entry past the end", "String 1",
            [strg](std::vector<uint8_t>& bytes) { SetWord(bytes, strg + 8 + 8, 0xfffffff0u); });
    mutated("string length past the end", "String 0", [strg](std::vector<uint8_t>& bytes) {
        uint32_t first = 0;
        // A table entry is an offset from the start of the file to the string's length word.
        // Reading it first lets the test damage the length while the entry stays valid.
        std::memcpy(&first, bytes.data() + strg + 8 + 4, 4);
        SetWord(bytes, first, 0x10000000);
    });
    // At 4 bytes an entry, 2^30 entries take 2^32 bytes, which is 0 in 32 bits and would seem to
    // fit.
    mutated("string count too large", "count",
            [strg](std::vector<uint8_t>& bytes) { SetWord(bytes, strg + 8, 1u << 30); });
    // The chunk holds a single entry, so a count of 99 runs past its end.
    mutated("list count too large", "count", [glob](std::vector<uint8_t>& bytes) { SetWord(bytes, glob + 8, 99); });
    // Word 32 of the header's data is the length of the room order. As above, 0x40000000 entries
    // of 4 bytes wrap to 0 in 32 bits.
    mutated("room count too large", "room order",
            [gen8](std::vector<uint8_t>& bytes) { SetWord(bytes, gen8 + 8 + 32 * 4, 0x40000000); });
    // This chunk still carries data, unlike the empty ZERO chunk that loads without complaint in
    // the test above.
    mutated("unknown tag", "unknown Chunk",
            [glob](std::vector<uint8_t>& bytes) { std::memcpy(bytes.data() + glob, "WHAT", 4); });
    // The game speed paces the frame clock and the collector's thread.
    for (const float speed : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -30.0f,
                              0.0f}) {
        // NaN needs its own case because ordered comparisons with it are false: a test for "speed
        // <= 0" alone would let it pass. Version 17 is used since the speed is read only from
        // version 14 on.
        gamedata::GameDescription description = Described(17);
        description.header.gameSpeed = speed;
        cases.push_back({"game speed", gamedata::WriteGameData(description), "is not a positive number"});
    }
    cases.push_back({"empty file", {}, "too short"});
    cases.push_back({"only the container", {'F', 'O', 'R', 'M'}, "too short"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a message left by an earlier case could satisfy the search below.
        m_console.text.clear();
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
    }
}

TEST_F(GameData, LoadFileReportsAMissingFileAndLoadsAGoodOne)
{
    EXPECT_FALSE(Game_Load("/nonexistent/data.win"));
    EXPECT_NE(m_console.text.find("Failed to load the game"), std::string::npos);

    const std::vector<uint8_t> bytes = GoodFile();
    // The process id keeps test processes running side by side from writing the same file.
    const std::string path = testing::TempDir() + "game_data_test_" + std::to_string(getpid()) + ".win";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    m_console.text.clear();
    EXPECT_TRUE(Game_Load(path.c_str())) << m_console.text;
    EXPECT_STREQ(GameData_GetString(1), "two");
    std::remove(path.c_str());
}

// The runner tells the player which of these happened: the outcome says it.
TEST_F(GameData, TheLoadRouteSaysWhatHappened)
{
    const std::string folder = testing::TempDir() + "game_data_route_" + std::to_string(getpid());
    const std::string good = folder + "/good.win";
    const std::string broken = folder + "/broken.win";
    // mkdir fails if the folder already exists, so the test stops here instead of using someone
    // else's files.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // ASSERT_NE returns from the enclosing function, which must be void. Here that is the lambda,
    // so a failed open ends the write but not the test.
    const auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    write(good, GoodFile());
    write(broken, {'F', 'O', 'R', 'M', 0});  // too short for its length word

    struct Case {
        std::string path;
        GameLoadOutcome outcome;
        const char* why;  // part of the reader's reason, or null
    };
    // The good file must stay last: the string check after the loop reads the game that the final
    // load left in place.
    const Case cases[] = {
        {folder + "/absent.win", GameLoadOutcome::NoFile, "No such file"},
        {folder, GameLoadOutcome::Unreadable, "folder"},
        {broken, GameLoadOutcome::Refused, nullptr},
        {good, GameLoadOutcome::Loaded, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameData_Release();
        const GameLoadResult result = Game_Load(c.path.c_str());
        EXPECT_EQ(result.outcome, c.outcome);
        // The result converts to true for Loaded alone; the three other outcomes all count as
        // failure.
        EXPECT_EQ(static_cast<bool>(result), c.outcome == GameLoadOutcome::Loaded);
        if (c.why != nullptr) {
            EXPECT_NE(std::strstr(result.why, c.why), nullptr) << result.why;
        }
    }
    EXPECT_STREQ(GameData_GetString(1), "two");

    std::remove(good.c_str());
    std::remove(broken.c_str());
    // rmdir removes only an empty folder, so both files have to go first.
    rmdir(folder.c_str());
}

TEST(GameDescriptionJson, ReadsTheExampleAndRefusesMistakes)
{
    gamedata::GameDescription description;
    std::string error;
    const char* json = R"({"format_version": 16, "game": {"name": "G", "window": {"width": 320, "height": 200,
        "flags": ["fullscreen", "borderless"]}, "speed": 30.5, "room_order": [0, 2], "debug": true},
        "strings": ["a", "b"]})";
    ASSERT_TRUE(gamedata::ParseGameDescription(json, &description, &error)) << error;
    EXPECT_EQ(description.header.formatVersion, 16u);
    EXPECT_EQ(description.header.windowWidth, 320);
    // The flag names in the array are combined into one word.
    EXPECT_EQ(description.header.windowFlags, 0x4001u);
    // 30.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(description.header.gameSpeed, 30.5f);
    EXPECT_TRUE(description.header.debug);
    EXPECT_EQ(description.header.roomOrder, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(description.strings, (std::vector<std::string>{"a", "b"}));

    // The misspelt key and flag are deliberate: unknown names must be reported, not ignored. The
    // two range cases fail on opposite sides, 300 being too large and -1 too small.
    const struct {
        const char* json;
        const char* error;
    } mistakes[] = {
        {"{", "not valid JSON"},
        {R"({"gmae": {}})", "unknown key \"gmae\""},
        {R"({"game": {"window": {"flags": ["vsnyc"]}}})", "unknown flag \"vsnyc\""},
        {R"({"format_version": 300})", "out of range"},
        {R"({"game": {"room_order": [-1]}})", "out of range"},
        {R"({"strings": [1]})", "string"},
    };
    for (const auto& mistake : mistakes) {
        // A new description each time, so whatever a failed parse filled in does not reach the
        // next case.
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(mistake.json, &ignored, &error)) << mistake.json;
        EXPECT_NE(error.find(mistake.error), std::string::npos) << error;
    }
}

}  // namespace
