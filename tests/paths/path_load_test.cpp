// The PATH chunk reader on crafted chunks: empty slots, the precision taken
// as the file gives it, and records or names that lie outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/paths/path.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/game_description.h"

namespace path_load_test {

class PathLoad : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override { g_DebugConsole = m_saved; }

    // A record {name, kind, closed, precision, count, points along x}; its offset.
    static uint32_t Record(ChunkFile& file, uint32_t name, uint32_t kind, uint32_t closed, uint32_t precision,
                           uint32_t count, int32_t pointsWritten, float spacing = 10.0f)
    {
        const uint32_t at = file.Word(name);
        file.Word(kind);
        file.Word(closed);
        file.Word(precision);
        file.Word(count);
        for (int32_t i = 0; i < pointsWritten; ++i) {
            const float point[3] = {static_cast<float>(i) * spacing, 0.0f, 100.0f};
            for (float value : point) {
                uint32_t word;
                std::memcpy(&word, &value, 4);
                file.Word(word);
            }
        }
        return at;
    }

    test_support::CapturingConsole m_console;
    tagIConsole* m_saved = nullptr;
};

TEST_F(PathLoad, GoodRecordsLoadAndBadOnesLeaveTheirSlotEmpty)
{
    ChunkFile file;
    const std::vector<uint32_t> slots = file.Slots(5);
    const uint32_t name = file.Text("pth_round");
    // Precision 12 from the file is kept: the setter's clamp to 8 is not the reader's.
    file.Patch(slots[0], Record(file, name, 1, 0, 12, 3, 3, 10000.0f));
    // slots[1] stays 0: empty.
    file.Patch(slots[2], 0xFFFFFF00u);                     // the record lies past the end
    file.Patch(slots[3], Record(file, name, 0, 1, 4, 1000000, 1));  // more points than the file holds
    file.Patch(slots[4], Record(file, 0xFFFFFF00u, 0, 1, 4, 1, 1));  // the name lies past the end
    ASSERT_TRUE(Path_Load(file.View()));

    EXPECT_EQ(Path_Count(), 5);
    const CPath* path = Path_Get(0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(Path_GetName(0), "pth_round");
    EXPECT_EQ(path->GetKind(), 1);
    EXPECT_FALSE(path->GetClosed());
    EXPECT_EQ(path->GetPrecision(), 12);
    EXPECT_EQ(path->GetPoint(2).x, 20000.0f);
    // Depth 8 would give at most 255 curve points and the two ends.
    EXPECT_GT(path->GetComputedCount(), 257);
    for (int32_t empty : {1, 2, 3, 4}) EXPECT_FALSE(Path_Exists(empty)) << empty;
    EXPECT_NE(m_console.text.find("path 2 at offset"), std::string::npos) << m_console.text;
    EXPECT_NE(m_console.text.find("1000000 points of path 3"), std::string::npos) << m_console.text;
    EXPECT_NE(m_console.text.find("path 4 has no name"), std::string::npos) << m_console.text;
}

TEST_F(PathLoad, ASlotCountLargerThanTheChunkReadsNothing)
{
    ChunkFile file;
    file.Word(0x40000000u);
    file.Word(0);
    ASSERT_TRUE(Path_Load(file.View()));
    EXPECT_EQ(Path_Count(), 0);
    EXPECT_NE(m_console.text.find("too short"), std::string::npos);
}

}  // namespace path_load_test

namespace path_load_test {

TEST(PathDescription, JsonPathsKeepTheirSlotsAndFields)
{
    gamedata::GameDescription game;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"paths": [null, {"name": "pth_json", "kind": 1, "closed": false, "precision": 12,
                             "points": [{"x": 1, "y": 2, "speed": 50}, {"x": 3, "y": 4}]}]})",
        &game, &error))
        << error;
    ASSERT_EQ(game.paths.size(), 2u);
    EXPECT_FALSE(game.paths[0].has_value());
    const gamedata::PathDescription& path = *game.paths[1];
    EXPECT_EQ(path.name, "pth_json");
    EXPECT_EQ(path.kind, 1u);
    EXPECT_FALSE(path.closed);
    EXPECT_EQ(path.precision, 12u);
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.points[0].speed, 50.0f);
    EXPECT_EQ(path.points[1].speed, 100.0f);
    EXPECT_FALSE(gamedata::ParseGameDescription(R"({"paths": [{"name": "p", "colour": 1}]})", &game, &error));
}

}  // namespace path_load_test
