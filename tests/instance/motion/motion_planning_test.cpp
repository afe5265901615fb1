// The planners moving an instance round solid walls, grids blocked by
// instances, and an instance following a path to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/motion/motion_planning.h"
#include "runner/paths/motion_grid.h"
#include "runner/paths/path.h"
#include "tests/instance/collision/collision_test_support.h"
#include "tests/support/writer_game.h"

namespace motion_planning_test {

using collision_test::PLAIN;
using collision_test::WALL;
using Points = std::vector<std::pair<float, float>>;

constexpr int32_t kAll = -3;

class Planning : public collision_test::CollisionFixture {
protected:
    Points PointsOf(int32_t path)
    {
        Points points;
        const CPath* p = Path_Get(path);
        for (int32_t i = 0; i < p->GetNumber(); ++i) points.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return points;
    }
};

TEST_F(Planning, LinearStepsMoveTowardTheGoalAndStopAtWalls)
{
    CInstance* mover = Create(PLAIN, 0.0f);
    EXPECT_FALSE(MotionGrid_LinearStep(mover, 10, 0, 4, kAll, false));
    EXPECT_EQ(mover->i_x, 4.0f);
    EXPECT_EQ(mover->i_direction, 0.0f);
    Instance_SetPosition(mover, 8, 0);
    EXPECT_TRUE(MotionGrid_LinearStep(mover, 10, 0, 4, kAll, false));
    EXPECT_EQ(mover->i_x, 10.0f);

    Create(WALL, 40.0f);
    Instance_SetPosition(mover, 20, 0);
    EXPECT_FALSE(MotionGrid_LinearStep(mover, 100, 0, 10, kAll, false));  // [30, 46] meets the wall
    EXPECT_EQ(mover->i_x, 20.0f);
    EXPECT_TRUE(MotionGrid_LinearStep(mover, 30, 0, 20, kAll, false));  // the goal is in reach but not free
    EXPECT_EQ(mover->i_x, 20.0f);
    // Only walls of the object count for the object form.
    EXPECT_FALSE(MotionGrid_LinearStep(mover, 100, 0, 10, PLAIN, true));
    EXPECT_EQ(mover->i_x, 30.0f);
}

TEST_F(Planning, ALinearPathStopsAtTheFirstWallAndPutsTheInstanceBack)
{
    CInstance* mover = Create(PLAIN, 0.0f);
    Instance_SetDirection(mover, 45);
    Create(WALL, 40.0f);
    const int32_t path = Path_Add();
    EXPECT_FALSE(MotionGrid_LinearPath(mover, Path_Get(path), 100, 0, 10, kAll, false));
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_FALSE(Path_Get(path)->GetClosed());
    EXPECT_EQ(mover->i_x, 0.0f);
    EXPECT_EQ(mover->i_direction, 45.0f);

    EXPECT_TRUE(MotionGrid_LinearPath(mover, Path_Get(path), 0, 25, 10, kAll, false));
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {0, 10}, {0, 20}, {0, 25}}));
    EXPECT_FALSE(MotionGrid_LinearPath(mover, Path_Get(path), 0, 50, 0, kAll, false));
    EXPECT_EQ(Path_Get(path)->GetNumber(), 4);  // a step of 0 plans nothing
}

TEST_F(Planning, PotentialStepsTurnTowardTheGoalWithinTheTurnLimit)
{
    test_support::CallBuiltin("mp_potential_settings", nullptr, {0, 0, 0, 0});
    EXPECT_EQ(g_PotentialSettings.maxrot, 1.0f);
    EXPECT_EQ(g_PotentialSettings.rotstep, 1.0f);
    EXPECT_EQ(g_PotentialSettings.ahead, 1.0f);
    EXPECT_FALSE(g_PotentialSettings.onspot);
    g_PotentialSettings = PotentialSettings{};

    CInstance* mover = Create(PLAIN, 500.0f, 500.0f);
    Instance_SetDirection(mover, 180);
    // Each step is put back on the goal's line, so the goal stays at
    // direction 0 and every turn is the full 30 degrees.
    for (float expected : {210.0f, 240.0f, 270.0f, 300.0f, 330.0f, 0.0f}) {
        EXPECT_FALSE(MotionGrid_PotentialStep(mover, 1000, 500, 4, kAll, false));
        EXPECT_NEAR(mover->i_direction, expected, 1e-3);
        Instance_SetPosition(mover, mover->i_x, 500);
    }
    const float x = mover->i_x;
    EXPECT_FALSE(MotionGrid_PotentialStep(mover, 1000, 500, 4, kAll, false));
    EXPECT_NEAR(mover->i_x, x + 4.0f, 1e-3);
}

TEST_F(Planning, AStepTooSmallToMoveEndsALinearPath)
{
    // At x 1000 a float moves by no less than 6e-5: the step is free but
    // changes nothing, which answers 0 instead of planning for ever.
    CInstance* mover = Create(PLAIN, 1000.0f);
    const auto path = static_cast<double>(Path_Add());
    const qwl::Value answer = test_support::CallBuiltin("mp_linear_path", mover, {path, 2000, 0, 0.00001, 0});
    EXPECT_EQ(RValue_ToReal(answer.get()), 0.0);
    EXPECT_EQ(PointsOf(static_cast<int32_t>(path)), (Points{{1000, 0}}));
    EXPECT_EQ(mover->i_x, 1000.0f);
}

TEST_F(Planning, PotentialStepsTryWholeMultiplesOfTheAngleStep)
{
    // The 1500th offset of 0.1 is 150: the try at -150 is exactly 30 degrees
    // from 180 and is the first within the turn limit.
    test_support::CallBuiltin("mp_potential_settings", nullptr, {30, 0.1, 3, 1});
    CInstance* mover = Create(PLAIN, 500.0f, 500.0f);
    Instance_SetDirection(mover, 180);
    const qwl::Value answer = test_support::CallBuiltin("mp_potential_step", mover, {1000, 500, 4, 0});
    g_PotentialSettings = PotentialSettings{};
    EXPECT_EQ(RValue_ToReal(answer.get()), 0.0);
    EXPECT_EQ(mover->i_direction, 210.0f);
}

TEST_F(Planning, PotentialPathsEndAtTheFactorOrTheStallLimit)
{
    CInstance* mover = Create(PLAIN, 0.0f);
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(1, 1, 100);
    EXPECT_FALSE(MotionGrid_PotentialPath(mover, Path_Get(path), 100, 0, 4, 0.5f, kAll, false));
    EXPECT_EQ(Path_Get(path)->GetNumber(), 1);  // untouched

    EXPECT_TRUE(MotionGrid_PotentialPath(mover, Path_Get(path), 100, 0, 4, 2.0f, kAll, false));
    EXPECT_EQ(PointsOf(path).back(), (std::pair<float, float>{100, 0}));

    // Walled in on every side: every look-ahead meets a wall, so the
    // instance only turns on the spot until the stall limit.
    for (float wx : {-17.0f, 0.0f, 17.0f})
        for (float wy : {-17.0f, 0.0f, 17.0f})
            if (wx != 0.0f || wy != 0.0f) Create(WALL, wx, wy);
    Instance_SetDirection(mover, 90);
    EXPECT_FALSE(MotionGrid_PotentialPath(mover, Path_Get(path), 200, 0, 4, 10.0f, kAll, false));
    EXPECT_EQ(Path_Get(path)->GetNumber(), 102);  // the start and 101 rounds without progress
    EXPECT_EQ(mover->i_x, 0.0f);
    EXPECT_EQ(mover->i_direction, 90.0f);
}

TEST_F(Planning, GridsAreBlockedWhereTheTargetsInstancesStand)
{
    Create(WALL, 40.0f);
    Create(PLAIN, 100.0f, 40.0f);
    const int32_t grid = MotionGrid_Create(0, 0, 5, 3, 32, 32);
    test_support::CallBuiltin("mp_grid_add_instances", nullptr, {static_cast<double>(grid), static_cast<double>(WALL), 0});
    for (int32_t x = 0; x < 5; ++x)
        for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(MotionGrid_GetCell(grid, x, y), x == 1 && y == 0 ? -1 : 0);
    MotionGrid_AddInstances(grid, nullptr, nullptr, kAll, true);
    EXPECT_EQ(MotionGrid_GetCell(grid, 3, 1), -1);  // [100, 116] x [40, 56]
    EXPECT_EQ(MotionGrid_GetCell(grid, 3, 2), 0);
}

TEST_F(Planning, AnInstanceFollowsAPathToItsEndAction)
{
    const int32_t path = Path_Add();
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(100, 0, 100);
    CInstance* walker = Create(PLAIN, 0.0f);
    Instance_StartPath(walker, path, 4.0f, 1.0f, 0.0f, false, PATH_END_STOP);
    int32_t steps = 0;
    bool ended = false;
    while (!ended && steps < 100) {
        ended = Instance_UpdatePath(walker);
        ++steps;
    }
    EXPECT_EQ(steps, 25);
    EXPECT_FLOAT_EQ(walker->i_x, 100.0f);
    EXPECT_EQ(walker->pPath->i_pathindex, -1);  // the stop action ends the path
}

}  // namespace motion_planning_test
