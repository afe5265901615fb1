// Motion-planning grids: marking, the breadth-first search and its path,
// and the copies to and from data-structure grids.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/collections/ds_grid.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/paths/motion_grid.h"
#include "runner/paths/path.h"
#include "runner/script/builtin_table.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace motion_grid_test {

using Points = std::vector<std::pair<float, float>>;

// Tests the motion-planning grid twice over: through direct MotionGrid_* calls, and through the
// mp_grid_* and ds_grid_* built-ins once a small game is loaded. A test opens a grid, blocks some
// cells, searches or copies, and then reads the cells and the path back. The search tests look at
// both, since a search writes into the cells while it runs and has to leave them as they were.
// PointsOf turns a path into coordinate pairs, so that a whole result is compared in one
// expectation.
Points PointsOf(const CPath& path)
{
    Points points;
    for (int32_t i = 0; i < path.GetNumber(); ++i) points.emplace_back(path.GetPoint(i).x, path.GetPoint(i).y);
    return points;
}

class MotionGrid : public test_support::RunnerTest {
protected:
    void SetUp() override { ErrorSettings_SetHeadless(true); }

    // An open grid of 32 x 32 cells at the room origin.
    static int32_t Open(int32_t h, int32_t v) { return MotionGrid_Create(0, 0, h, v, 32, 32); }

    // A positive value is what a search would leave behind. Blocked cells read -1 and pass, so
    // grids with obstacles can be checked too.
    static bool AllFreeCellsZero(int32_t id, int32_t h, int32_t v)
    {
        for (int32_t x = 0; x < h; ++x)
            for (int32_t y = 0; y < v; ++y)
                if (MotionGrid_GetCell(id, x, y) > 0) return false;
        return true;
    }

    // Target of the searches in a test. A search that succeeds replaces its points, so it can be
    // used again without clearing.
    CPath m_path;
};

TEST_F(MotionGrid, ANewGridIsFreeInsideAndBlockedOutside)
{
    const int32_t id = Open(3, 2);
    // With 3 x 2 cells, (2, 1) is the far corner; the last three cases each lie one cell past an
    // edge.
    const struct {
        int32_t x, y, value;
    } cases[] = {{0, 0, 0}, {2, 1, 0}, {3, 0, -1}, {0, 2, -1}, {-1, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(MotionGrid_GetCell(id, c.x, c.y), c.value) << c.x << "," << c.y;
    // An id that names no grid answers -1, just as a cell outside does.
    EXPECT_EQ(MotionGrid_GetCell(id + 1, 0, 0), -1);
    MotionGrid_Destroy(id);
    EXPECT_EQ(Open(1, 1), id);  // the lowest empty slot is reused
}

TEST_F(MotionGrid, SearchesFindTheShortestWayThroughCellCentres)
{
    const int32_t open = Open(5, 5);
    ASSERT_TRUE(MotionGrid_Path(open, &m_path, 5, 6, 70, 10, false));
    // The start is in cell (0, 0) and the goal in cell (2, 0), as 70 / 32 is 2. The ends keep
    // their exact coordinates and the cell between gives its centre: 32 + 16 = 48.
    EXPECT_EQ(PointsOf(m_path), (Points{{5, 6}, {48, 16}, {70, 10}}));
    EXPECT_FALSE(m_path.GetClosed());
    EXPECT_TRUE(AllFreeCellsZero(open, 5, 5));

    // Diagonally: straight there while both cells beside the step are free.
    ASSERT_TRUE(MotionGrid_Path(open, &m_path, 48, 48, 80, 80, true));
    EXPECT_EQ(PointsOf(m_path), (Points{{48, 48}, {80, 80}}));
    // Cell (2, 1) lies beside the step from (1, 1) to (2, 2). Blocking it forbids the diagonal,
    // and the way round leads through cell (1, 2) with its centre at (48, 80).
    MotionGrid_AddCell(open, 2, 1);
    ASSERT_TRUE(MotionGrid_Path(open, &m_path, 48, 48, 80, 80, true));
    EXPECT_EQ(PointsOf(m_path), (Points{{48, 48}, {48, 80}, {80, 80}}));

    // A start on the goal cell gives the two exact points.
    ASSERT_TRUE(MotionGrid_Path(open, &m_path, 1, 2, 30, 31, false));
    EXPECT_EQ(PointsOf(m_path), (Points{{1, 2}, {30, 31}}));
    EXPECT_TRUE(AllFreeCellsZero(open, 5, 5));
    // The clean-up after a search must not free the blocked cell.
    EXPECT_EQ(MotionGrid_GetCell(open, 2, 1), -1);
}

TEST_F(MotionGrid, NoPathLeavesThePathAsItWas)
{
    const int32_t wall = Open(3, 1);
    // In a single row a blocked middle cell cannot be passed, with or without diagonals.
    MotionGrid_AddCell(wall, 1, 0);
    // A marker point: if a failing search cleared or changed the path, the comparison below would
    // show it.
    m_path.AddPoint(7, 7, 100);
    for (bool diagonals : {false, true}) EXPECT_FALSE(MotionGrid_Path(wall, &m_path, 16, 16, 80, 16, diagonals));
    // The grid covers 96 x 32 pixels: x 200 is past the right edge, y 40 falls in row 1 where
    // there is just row 0, and (48, 16) is the blocked cell.
    const struct {
        const char* what;
        int32_t xs, ys, xg, yg;
    } refused[] = {
        {"start outside", 200, 16, 16, 16}, {"goal outside", 16, 16, 16, 40}, {"goal blocked", 16, 16, 48, 16}};
    for (const auto& c : refused) EXPECT_FALSE(MotionGrid_Path(wall, &m_path, c.xs, c.ys, c.xg, c.yg, true)) << c.what;
    EXPECT_EQ(PointsOf(m_path), (Points{{7, 7}}));
    EXPECT_TRUE(AllFreeCellsZero(wall, 3, 1));
}

TEST_F(MotionGrid, RectanglesTakeTheirCornersInEitherOrder)
{
    const int32_t a = Open(6, 6), b = Open(6, 6);
    MotionGrid_AddRectangle(a, 40, 100, 100, 40);
    MotionGrid_AddRectangle(b, 100, 40, 40, 100);
    for (int32_t x = 0; x < 6; ++x)
        for (int32_t y = 0; y < 6; ++y) {
            EXPECT_EQ(MotionGrid_GetCell(a, x, y), MotionGrid_GetCell(b, x, y)) << x << "," << y;
            // 40 / 32 is 1 and 100 / 32 is 3, so cells 1 to 3 are blocked on both axes, the partly
            // covered ones included.
            EXPECT_EQ(MotionGrid_GetCell(a, x, y), x >= 1 && x <= 3 && y >= 1 && y <= 3 ? -1 : 0) << x << "," << y;
        }
    // Corners far outside the grid are allowed; the cells inside are still cleared.
    MotionGrid_ClearRectangle(a, -1000, -1000, 1000, 1000);
    EXPECT_EQ(MotionGrid_GetCell(a, 2, 2), 0);
}

class MotionGridBuiltins : public MotionGrid, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        MotionGrid::SetUp();
        gamedata::GameDescription game;
        // The game's one path has index 0 and no points; mp_grid_path fills it further down.
        game.paths = {gamedata::PathDescription{"pth_route", 0, true, 4, {}}};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
    }
    void TearDown() override { GameData_Release(); }
};

TEST_F(MotionGridBuiltins, CreationRefusesOnlySizesThatCannotMakeCells)
{
    const struct {
        const char* what;
        std::vector<test_support::BuiltinArg> args;
    } refused[] = {
        {"cell width 0", {0, 0, 4, 4, 0, 32}},
        {"negative cell height", {0, 0, 4, 4, 32, -2}},
        {"negative count", {0, 0, -4, 4, 32, 32}},
        {"more cells than a 32-bit count", {0, 0, 100000, 100000, 1, 1}},
    };
    for (const auto& c : refused) {
        std::string error;
        const qwl::Value id = Call("mp_grid_create", c.args, &error);
        EXPECT_NE(error.find("mp_grid_create"), std::string::npos) << c.what;
        // A refused creation must leave slot 0 empty, or the big grid below would not get id 0.
        EXPECT_EQ(MotionGrid_Get(0), nullptr) << c.what;
    }
    // A grid of a hundred million cells is made, its far corner free until blocked.
    EXPECT_EQ(Num("mp_grid_create", {0, 0, 10000, 10000, 4, 4}), 0);
    EXPECT_EQ(Num("mp_grid_get_cell", {0, 9999, 9999}), 0);
    Num("mp_grid_add_cell", {0, 9999, 9999});
    EXPECT_EQ(Num("mp_grid_get_cell", {0, 9999, 9999}), -1);
    // A cell in the same row stays free, so the write hit the far corner alone.
    EXPECT_EQ(Num("mp_grid_get_cell", {0, 0, 9999}), 0);
    Num("mp_grid_destroy", {0});
    EXPECT_EQ(Num("mp_grid_create", {0, 0, 4, 4, 32, 32}), 0);
    EXPECT_EQ(Num("mp_grid_path", {0, 0, 16, 16, 112, 16, 0}), 1);
    // From cell 0 to cell 3: the start, the centres of cells 1 and 2, and the goal make four
    // points.
    EXPECT_EQ(Num("path_get_number", {0}), 4);
    EXPECT_EQ(ErrorOf("mp_grid_path", {0, 3, 16, 16, 112, 16, 0}), "Trying to assign to a non-existing path.");
}

TEST_F(MotionGridBuiltins, CopiesToAndFromDataStructureGridsNeedEqualSizes)
{
    const double grid = Num("mp_grid_create", {0, 0, 3, 4, 32, 32});
    // Twelve cells like the motion grid, but with the sides swapped: comparing cell counts would
    // not catch it.
    const double wrong = Num("ds_grid_create", {4, 3});
    const double right = Num("ds_grid_create", {3, 4});
    // If the refused copy wrote anything, this 7 would block cell (1, 1).
    Call("ds_grid_set", {wrong, 1, 1, 7});
    EXPECT_EQ(ErrorOf("ds_grid_to_mp_grid", {wrong, grid}), "ds_grid_to_mp_grid :: Error, grid sizes do not match");
    EXPECT_EQ(MotionGrid_GetCell(0, 1, 1), 0);
    EXPECT_EQ(ErrorOf("ds_grid_to_mp_grid", {right, 9}), "ds_grid_to_mp_grid :: Invalid source or destination grid");
    // Both indexes are read as numbers: a value that is none is the getter's error.
    EXPECT_NE(ErrorOf("ds_grid_to_mp_grid", {qwl::Value(), grid}).find("expecting a Number"), std::string::npos);

    Call("ds_grid_set", {right, 2, 3, 5});
    Call("ds_grid_to_mp_grid", {right, grid});
    // The 5 arrives as a blocked cell, while the zeros leave their cells free.
    EXPECT_EQ(MotionGrid_GetCell(0, 2, 3), -1);
    EXPECT_EQ(MotionGrid_GetCell(0, 1, 1), 0);

    // The copy back is registered for one argument but reads two.
    int32_t copyBack = -1;
    ASSERT_TRUE(Builtin_Find("mp_grid_to_ds_grid", &copyBack));
    EXPECT_EQ(Builtin_Row(copyBack)->argumentCount, 1);
    // A grid left out reads as undefined, on both roads between the two kinds.
    EXPECT_EQ(ErrorOf("mp_grid_to_ds_grid", {grid}), "Invalid source or destination grid");
    EXPECT_EQ(ErrorOf("ds_grid_to_mp_grid", {right}),
              "ds_grid_to_mp_grid argument 2 incorrect type (undefined) expecting a Number (OVGR)");
    EXPECT_EQ(ErrorOf("mp_grid_to_ds_grid", {grid, wrong}), "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    // The motion grid is free at (0, 0), so the copy back has to overwrite this 9 with 0, not just
    // write the blocked cells.
    Call("ds_grid_set", {right, 0, 0, 9});
    Call("mp_grid_to_ds_grid", {grid, right});
    EXPECT_EQ(Num("ds_grid_get", {right, 2, 3}), -1);
    EXPECT_EQ(Num("ds_grid_get", {right, 0, 0}), 0);
}

}  // namespace motion_grid_test
