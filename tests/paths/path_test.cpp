// CPath: the computed list, positions along it, the transforms and the
// vertex count of its drawing; and the path table.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/paths/path.h"
#include "tests/support/runner_fixture.h"

namespace path_test {

// Tests CPath on its own, with no game loaded, and then the table that holds paths by index. Make
// builds a path through its setters and Computed reads back the list of points derived from it, so
// a case states its control points and the list it expects. Later tests rely on the same derived
// data through positions, speeds, lengths and vertex counts, also after edits and transforms.
struct XY {
    float x, y;
};

// Goes through the setters, so their clamping applies: a precision above 8 cannot be made this
// way. The points all get speed 100.
CPath Make(int32_t kind, bool closed, int32_t precision, std::vector<XY> points)
{
    CPath path;
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const XY& p : points) path.AddPoint(p.x, p.y, 100.0f);
    return path;
}

// Leaves out the speeds. For a closed path the start comes again as the last entry.
std::vector<std::pair<float, float>> Computed(const CPath& path)
{
    std::vector<std::pair<float, float>> points;
    for (int32_t i = 0; i < path.GetComputedCount(); ++i)
        points.emplace_back(path.GetComputed(i).x, path.GetComputed(i).y);
    return points;
}

using Points = std::vector<std::pair<float, float>>;

TEST(Path, ANewPathIsAnEmptyClosedStraightOneAtPrecisionFour)
{
    const CPath path;
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetKind(), 0);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetLength(), 0.0f);
    // Starting values that differ from the expected ones, so a call that wrote nothing would fail.
    float x = 1, y = 1, speed = 0;
    path.GetPosition(0.5f, &x, &y, &speed);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(speed, 100.0f);
}

TEST(Path, ComputedListsOfStraightAndSmoothPaths)
{
    const struct {
        const char* what;
        CPath path;
        // The smooth case's (87.5, 12.5) is the middle of a quadratic curve from the midpoint (50,
        // 0) round (100, 0) to the midpoint (100, 50): 50 / 4 + 100 / 2 + 100 / 4 = 87.5 and 50 /
        // 4 = 12.5.
        Points computed;
        // 0 means that the length is not checked for this case.
        float length;
    } cases[] = {
        {"straight closed returns to its start", Make(0, true, 4, {{0, 0}, {100, 0}}), {{0, 0}, {100, 0}, {0, 0}}, 200},
        {"smooth open at precision 1 has one curve point a piece",
         Make(1, false, 1, {{0, 0}, {100, 0}, {100, 100}}),
         {{0, 0}, {87.5f, 12.5f}, {100, 100}},
         0},
        {"smooth open with two points is a straight line", Make(1, false, 4, {{0, 0}, {30, 40}}), {{0, 0}, {30, 40}}, 50},
        // Precision 0 gives no curve points: the control points stand in.
        {"smooth closed at precision 0", Make(1, true, 0, {{0, 0}, {10, 0}, {10, 10}}),
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Computed(c.path), c.computed) << c.what;
        if (c.length > 0) {
            EXPECT_FLOAT_EQ(c.path.GetLength(), c.length) << c.what;
        }
    }
}

TEST(Path, PositionsAndSpeedsAlongTheLength)
{
    CPath path = Make(0, true, 4, {{0, 0}, {100, 0}});
    // Out and back is 200 long, so 0.75 is 150 along: 50 on the way back from 100.
    EXPECT_FLOAT_EQ(path.GetX(0.75f), 50.0f);
    EXPECT_FLOAT_EQ(path.GetY(0.75f), 0.0f);
    EXPECT_FLOAT_EQ(path.GetX(2.0f), 0.0f);  // clamped to the end, back at the start
    path.SetClosed(false);
    path.ChangePoint(1, 100, 0, 50);
    // Once opened, the path runs from speed 100 to speed 50, and halfway the speed is interpolated
    // to 75.
    EXPECT_FLOAT_EQ(path.GetSpeed(0.5f), 75.0f);
    EXPECT_FLOAT_EQ(path.GetX(-1.0f), 0.0f);
}

TEST(Path, SettersClampAndPointEditsIgnoreIndexesOutOfRange)
{
    CPath path;
    const struct {
        // Precision is clamped to the nearest end of 0 to 8, but an out-of-range kind falls back
        // to 0: a 2 does not become 1.
        int32_t set, read;
    } precisions[] = {{12, 8}, {-3, 0}, {5, 5}}, kinds[] = {{2, 0}, {-1, 0}, {1, 1}};
    for (const auto& c : precisions) {
        path.SetPrecision(c.set);
        EXPECT_EQ(path.GetPrecision(), c.read) << c.set;
    }
    for (const auto& c : kinds) {
        path.SetKind(c.set);
        EXPECT_EQ(path.GetKind(), c.read) << c.set;
    }
    path.AddPoint(1, 2, 3);
    // With one point, 0 is the only index in use; these four edits must leave the path unchanged.
    path.InsertPoint(2, 9, 9, 9);
    path.InsertPoint(-1, 9, 9, 9);
    path.ChangePoint(1, 9, 9, 9);
    path.DeletePoint(1);
    EXPECT_EQ(path.GetNumber(), 1);
    // Reading out of range gives a stand-by point with speed 1, not the last point, whose speed is
    // 3.
    EXPECT_EQ(path.GetPoint(99).speed, 1.0f);
    EXPECT_EQ(path.GetPoint(99).x, 0.0f);
}

TEST(Path, TransformsWorkAboutTheCentre)
{
    CPath reversed = Make(0, false, 4, {{0, 0}, {5, 5}, {10, 0}});
    reversed.Reverse();
    EXPECT_EQ(reversed.GetPoint(0).x, 10.0f);
    EXPECT_EQ(reversed.GetPoint(1).x, 5.0f);
    EXPECT_EQ(reversed.GetPoint(2).x, 0.0f);

    CPath rotated = Make(0, false, 4, {{0, 0}, {100, 0}});
    rotated.Rotate(90);
    // The centre is (50, 0). With y pointing down, the left end turns to below it and the right
    // end to above: counterclockwise on the screen. Sine and cosine are inexact, hence the
    // tolerance.
    EXPECT_NEAR(rotated.GetPoint(0).x, 50.0f, 1e-3);
    EXPECT_NEAR(rotated.GetPoint(0).y, 50.0f, 1e-3);
    EXPECT_NEAR(rotated.GetPoint(1).x, 50.0f, 1e-3);
    EXPECT_NEAR(rotated.GetPoint(1).y, -50.0f, 1e-3);

    CPath flipped = Make(0, false, 4, {{0, 0}, {10, 20}});
    flipped.Flip();
    flipped.Mirror();
    // Flip and Mirror together reflect both axes about the centre (5, 10), so (0, 0) ends up at
    // (10, 20).
    EXPECT_EQ(flipped.GetPoint(0).x, 10.0f);
    EXPECT_EQ(flipped.GetPoint(0).y, 20.0f);
    flipped.Rescale(2, 0.5f);
    // x is 5 + 5 * 2 = 15 and y is 10 + 10 * 0.5 = 15, again measured from the centre.
    EXPECT_EQ(flipped.GetPoint(0).x, 15.0f);
    EXPECT_EQ(flipped.GetPoint(0).y, 15.0f);
    EXPECT_EQ(flipped.GetPoint(1).x, -5.0f);
    EXPECT_EQ(flipped.GetPoint(1).y, 5.0f);
    // The length comes out as for a path built with the new points, so the transforms must refresh
    // the derived list.
    EXPECT_FLOAT_EQ(flipped.GetLength(), Make(0, false, 4, {{15, 15}, {-5, 5}}).GetLength());
}

TEST(Path, DrawingUsesAQuarterOfTheLengthRoundedHalfToEven)
{
    struct Case {
        float length;
        bool closed;
        // 10 / 4 = 2.5 gives 2, but 14 / 4 = 3.5 gives 4, as halves go to the even number. A
        // closed path has one vertex more: 4 + 1 = 5.
        int32_t vertices;
    };
    // A count no int holds is the lowest int: nothing to draw.
    const Case cases[] = {{10, false, 2}, {14, false, 4}, {1, false, 0},
                          {6, false, 2},  {14, true, 5},  {3e38f, false, 0}};
    for (const auto& c : cases) {
        CPath path = Make(0, false, 4, {{0, 0}, {c.length, 0}});
        // Half the distance there and half back, so the closed path has the same total length.
        if (c.closed) path = Make(0, true, 4, {{0, 0}, {c.length / 2, 0}});
        EXPECT_EQ(path.DrawVertexCount(), c.vertices) << c.length << (c.closed ? " closed" : "");
    }
}

class PathTable : public test_support::RunnerTest {
protected:
    void SetUp() override { ErrorSettings_SetHeadless(true); }
};

TEST_F(PathTable, SlotsAreNamedByIndexAndNeverReused)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_EQ(Path_Find("__newpath1"), 1);
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    EXPECT_STREQ(Path_GetName(-1), "<undefined>");
    // The name of a deleted path is no longer found.
    EXPECT_EQ(Path_Find("__newpath0"), -1);
    EXPECT_EQ(Path_Duplicate(0), -1);
    Path_Get(1)->AddPoint(4, 5, 6);
    // Slot 0 is empty at this point, yet the copy goes to a new slot at the end.
    EXPECT_EQ(Path_Duplicate(1), 2);
    EXPECT_EQ(Path_Get(2)->GetPoint(0).y, 5.0f);
    EXPECT_TRUE(Path_Assign(0, 2));  // an empty slot gets a path again
    EXPECT_EQ(Path_Get(0)->GetNumber(), 1);
    std::vector<int32_t> ids;
    Path_CollectIds(&ids);
    // Slot 0 is listed again because the assignment filled it.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Path_Count(), 3);
}

}  // namespace path_test
