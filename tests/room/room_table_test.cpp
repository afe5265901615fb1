/*
 * Checks how rooms get from the bytes of a game file into the room table, and how the table is
 * then queried and changed at run time. Most tests describe a game, have the writer turn it into
 * bytes, load those and inspect the rooms by index. The tests for bad input patch the written
 * bytes before loading, so they depend on the exact layout of the ROOM chunk. The table and the
 * game data are global, so both are released after each test, and also after each case where one
 * test loads several games.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

// A room with nothing set but its name, so whatever else a test reads from it is a default of the
// writer or the loader.
gamedata::RoomDescription NamedRoom(const char* name)
{
    gamedata::RoomDescription room;
    room.name = name;
    return room;
}

// The file offset of a one-room game's ROOM chunk contents.
size_t RoomChunkContents(const std::vector<uint8_t>& bytes)
{
    // The first chunk header stands at byte 8. Each header is a 4-byte tag and a 4-byte length
    // that leaves the header out, so a chunk at 8 with length 100 is followed by one at 8 + 8 +
    // 100 = 116.
    size_t chunk = 8;
    while (chunk + 8 <= bytes.size() && std::memcmp(&bytes[chunk], "ROOM", 4) != 0) {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[chunk + 4], 4);
        chunk += 8 + length;
    }
    // Skips the tag and the length. If no ROOM chunk was found, the result lies past the end of
    // the bytes, so the caller has to check it before writing there.
    return chunk + 8;
}

// Loads a game made of the rooms; false when the load failed.
class RoomTable : public test_support::RunnerTest {
protected:
    // Runs after failed loads and failed assertions too, so nothing is carried into the next test.
    void TearDown() override
    {
        Room_FreeAll();
        GameData_Release();
    }

    bool Load(const std::vector<uint8_t>& bytes) { return test_support::LoadGameBytes(bytes); }

    // Goes through the same byte path as a patched file, so both overloads exercise the real
    // reader.
    bool Load(const gamedata::GameDescription& game) { return Load(gamedata::WriteGameData(game)); }
};

TEST_F(RoomTable, ReadsRecordsSlotsAndOrder)
{
    gamedata::GameDescription game;
    // The play order is separate from the table order and leaves out rooms 0 and 4.
    game.header.roomOrder = {3, 1, 2};
    gamedata::RoomDescription first = NamedRoom("rm_first");
    first.caption = "Hello";
    first.width = 1024;
    first.height = 768;
    first.speed = 60;
    first.persistent = true;
    first.colour = 0x123456;
    first.flags = 0x1 | 0x4;  // views on, keep the display buffer
    // The values are given by position: whether visible, view position and size, port position and
    // size, borders, speeds, and the object followed. They differ from one another, so a field
    // read from the wrong place shows up in the checks below.
    first.views.push_back({true, 10, 20, 300, 200, 1, 2, 600, 400, 16, 8, 4, 5, 7});
    first.instances.push_back({32, 48, 0, 100001});
    // A record without an object is still kept by the loader, which is why two records are
    // expected.
    first.instances.push_back({1, 2, -1, 100002});
    // Rooms 2 and 3 share a name to test the lookup, and the last slot is written empty.
    game.rooms = {NamedRoom("rm_zero"), first, NamedRoom("rm_same"), NamedRoom("rm_same"), std::nullopt};
    ASSERT_TRUE(Load(game));

    EXPECT_EQ(Room_Count(), 5);  // the empty slot counts
    EXPECT_EQ(Room_CountLive(), 4);
    EXPECT_FALSE(Room_Exists(4));
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_STREQ(Room_GetName(4), "<undefined>");
    EXPECT_EQ(Room_Find("rm_same"), 2);  // the lowest index
    EXPECT_EQ(Room_Find("RM_SAME"), -1);

    const CRoom* room = Room_Get(1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_caption, "Hello");
    EXPECT_EQ(room->m_width, 1024);
    EXPECT_EQ(room->m_height, 768);
    EXPECT_EQ(room->m_speed, 60);
    EXPECT_TRUE(room->m_persistent);
    EXPECT_EQ(room->m_colour, 0x123456u);
    EXPECT_TRUE(room->m_enableViews);
    EXPECT_FALSE(room->m_clearViewportBackground);
    // This flag is inverted on reading: 0x4 set in the file gives false here.
    EXPECT_FALSE(room->m_clearDisplayBuffer);
    const RoomView& view = room->m_Views[0];
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.viewWidth, 300.0f);
    EXPECT_EQ(view.portHeight, 400);
    EXPECT_EQ(view.borderY, 8);
    EXPECT_EQ(view.followObject, 7);
    EXPECT_FALSE(room->m_Views[1].visible);
    // Only one view was written, and the others keep their default size.
    EXPECT_EQ(room->m_Views[1].viewWidth, 640.0f);
    ASSERT_EQ(room->m_pRecords->instances.size(), 2u);
    EXPECT_EQ(room->m_pRecords->instances[0].x, 32);
    EXPECT_EQ(room->m_pRecords->instances[0].id, 100001);
    EXPECT_FALSE(Room_Get(0)->m_pRecords->hasInstanceList);

    struct Step {
        int32_t room, next, previous;
    };
    // With the order 3, 1, 2, room 1 has 2 after it and 3 before it. The ends give -1 on their
    // open side, and room 7, which is not in the order, gives -1 on both.
    for (const Step& step : {Step{3, 1, -1}, Step{1, 2, 3}, Step{2, -1, 1}, Step{7, -1, -1}}) {
        EXPECT_EQ(Room_Next(step.room), step.next) << step.room;
        EXPECT_EQ(Room_Previous(step.room), step.previous) << step.room;
    }
    // First and last follow the play order, not the table, whose first index is 0.
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);
}

// A stretched legacy background covers the room: its scales are the room's
// size over its asset's; without stretch, or naming no asset, they stay 1.
TEST_F(RoomTable, AStretchedBackgroundTakesItsScalesFromItsAsset)
{
    gamedata::GameDescription game;
    gamedata::BackgroundDescription asset;
    asset.name = "bg_small";
    asset.width = 160;
    asset.height = 96;
    asset.pixels.assign(160 * 96, 0xFF00FF00u);
    game.backgrounds = {asset};
    gamedata::RoomDescription room = NamedRoom("rm_stretched");
    gamedata::RoomBackgroundDescription stretched;
    stretched.visible = true;
    stretched.backgroundIndex = 0;
    stretched.stretch = true;
    // Each variant copies the stretched background and changes one field, so only that field can
    // account for a different scale.
    gamedata::RoomBackgroundDescription plain = stretched;
    plain.stretch = false;
    gamedata::RoomBackgroundDescription missing = stretched;
    missing.backgroundIndex = 5;
    room.backgrounds = {stretched, plain, missing};
    game.rooms = {room};
    ASSERT_TRUE(Load(game));

    const CRoom* loaded = Room_Get(0);
    ASSERT_NE(loaded, nullptr);
    // The room's size was left at its default of 640 by 480, so the scales are 640 / 160 = 4 and
    // 480 / 96 = 5.
    EXPECT_FLOAT_EQ(loaded->m_Backgrounds[0].xScale, 4.0f);
    EXPECT_FLOAT_EQ(loaded->m_Backgrounds[0].yScale, 5.0f);
    for (int i : {1, 2}) {
        EXPECT_EQ(loaded->m_Backgrounds[i].xScale, 1.0f) << i;
        EXPECT_EQ(loaded->m_Backgrounds[i].yScale, 1.0f) << i;
    }
}

TEST_F(RoomTable, RunTimeRoomsAndAssign)
{
    gamedata::GameDescription game;
    gamedata::RoomDescription placed = NamedRoom("rm_placed");
    placed.instances.push_back({5, 6, 0, 100001});
    game.rooms = {placed, NamedRoom("rm_b")};
    ASSERT_TRUE(Load(game));

    // A new room goes after the two loaded ones, and its index becomes part of its name.
    EXPECT_EQ(Room_Add(), 2);
    EXPECT_STREQ(Room_GetName(2), "__newroom2");
    const CRoom* added = Room_Get(2);
    EXPECT_EQ(added->m_width, 640);
    EXPECT_EQ(added->m_speed, 30);
    EXPECT_EQ(added->m_colour, 0xC0C0C0u);
    EXPECT_TRUE(added->m_pRecords->instances.empty());

    EXPECT_EQ(Room_Duplicate(9), -1);
    const int32_t copy = Room_Duplicate(0);
    EXPECT_EQ(copy, 3);
    // A duplicate owns its records: adding to it leaves the source alone.
    Room_Get(copy)->AddInstanceRecord(1.9f, -2.9f, 0);
    ASSERT_EQ(Room_Get(copy)->m_pRecords->instances.size(), 2u);
    // Positions are cut toward zero, not rounded down: 1.9 becomes 1, and -2.9 becomes -2 rather
    // than -3.
    EXPECT_EQ(Room_Get(copy)->m_pRecords->instances[1].x, 1);
    EXPECT_EQ(Room_Get(copy)->m_pRecords->instances[1].y, -2);
    EXPECT_EQ(Room_Get(0)->m_pRecords->instances.size(), 1u);

    // The target comes first and the source second, and the call fails when either of them does
    // not exist.
    EXPECT_FALSE(Room_Assign(1, 42));
    EXPECT_FALSE(Room_Assign(42, 0));
    ASSERT_TRUE(Room_Assign(1, 0));
    // The copy in the table is an asset: it has records but no live instances.
    EXPECT_EQ(Room_Get(1)->m_pRecords->instances.size(), 1u);
    EXPECT_EQ(Room_Get(1)->m_Active.count, 0);
}

// Each case breaks one offset or count of an otherwise sound room chunk.
TEST_F(RoomTable, OffsetsAndCountsOutsideTheFileFailTheLoad)
{
    // `at` counts from the start of the chunk's contents, after its tag and length.
    struct Case {
        const char* what;
        uint32_t at;  // byte inside the chunk, from its start
        uint32_t value;
    };
    // Chunk layout for one room: count, slot, then the 96-byte record at 8.
    const Case cases[] = {
        {"room count", 0, 1000},      {"room record", 4, 0x7FFFFFF0},
        {"room name", 8, 0x7FFFFFF0}, {"background list", 8 + 40, 0x7FFFFFF0},
        {"view list", 8 + 44, 0},     {"instance list", 8 + 48, 0xFFFFFFFF},
        {"tile list", 8 + 52, 3},
    };
    for (const Case& c : cases) {
        gamedata::GameDescription game;
        game.rooms = {NamedRoom("rm")};
        // The bytes are written anew for each case, so only one field is broken at a time.
        std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // Find the ROOM chunk and patch it.
        size_t chunk = 8;
        while (chunk + 8 <= bytes.size() && std::memcmp(&bytes[chunk], "ROOM", 4) != 0) {
            uint32_t length = 0;
            std::memcpy(&length, &bytes[chunk + 4], 4);
            chunk += 8 + length;
        }
        // Stops the test before the patch could write outside the bytes if no ROOM chunk was
        // found.
        ASSERT_LT(chunk + 8, bytes.size());
        std::memcpy(&bytes[chunk + 8 + c.at], &c.value, 4);
        EXPECT_FALSE(Load(bytes)) << c.what;
        // Clears whatever the refused load left behind, so the next case starts with empty tables.
        Room_FreeAll();
        GameData_Release();
    }
}

// Gravity is stored as floats and kept as whole numbers: a value no int32
// holds refuses the room, naming the chunk and the offset.
TEST_F(RoomTable, GravityOutsideInt32RefusesTheRoom)
{
    struct Case {
        float x, y;
        bool loads;
        int32_t keptX, keptY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The accepted pairs show the cut toward zero and the limits: -2147483648 still fits an int32,
    // and 2147483520 is the largest float below 2147483648, which is itself refused.
    const Case cases[] = {
        {10.9f, -9.9f, true, 10, -9},   {-2147483648.0f, 2147483520.0f, true, INT32_MIN, 2147483520},
        {nan, 0.0f, false, 0, 0},       {0.0f, 1e27f, false, 0, 0},
        {-infinity, 0.0f, false, 0, 0}, {2147483648.0f, 0.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        gamedata::GameDescription game;
        game.rooms = {NamedRoom("rm")};
        std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // The 8 bytes skipped are the room count and the single slot, after which the record
        // starts.
        const size_t record = RoomChunkContents(bytes) + 8;
        // The second gravity value ends at record + 84, so this covers both writes below.
        ASSERT_LT(record + 84, bytes.size());
        std::memcpy(&bytes[record + 76], &c.x, 4);
        std::memcpy(&bytes[record + 80], &c.y, 4);
        test_support::CapturingConsole console;
        tagIConsole* const saved = g_DebugConsole;
        g_DebugConsole = &console;
        const bool loaded = Load(bytes);
        // Restored before any assertion can leave the test, because the capturing console is a
        // local that the global pointer must not outlive.
        g_DebugConsole = saved;
        ASSERT_EQ(loaded, c.loads) << c.x << "," << c.y;
        if (c.loads) {
            EXPECT_EQ(Room_Get(0)->m_gravityX, c.keptX);
            EXPECT_EQ(Room_Get(0)->m_gravityY, c.keptY);
        } else {
            // Each refused case has one bad value and leaves the other at 0, so a zero x means the
            // report must point at y, at 80. NaN does not compare equal to 0, so that case expects
            // 76.
            const std::string offset = std::to_string(record + (c.x == 0.0f ? 80 : 76));
            EXPECT_NE(console.text.find("ROOM: room 0: the gravity"), std::string::npos) << console.text;
            EXPECT_NE(console.text.find("offset " + offset), std::string::npos) << console.text;
        }
        Room_FreeAll();
        GameData_Release();
    }
}

}  // namespace
