/*
 * Checks the geometry, place, position and distance built-ins by the numbers they return. The
 * geometry ones need no room, so they are called directly through their routine pointers with
 * tables of cases, many of them sitting exactly on an edge. The others are looked up by name in
 * the built-in table, which PlaceBuiltins fills after the collision fixture has set up its room
 * and frees before that room goes. Both paths insist that the result is a real before comparing
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/place_builtins.h"
#include "runner/instance/instance.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/instance/collision/collision_test_support.h"
#include "tests/support/writer_game.h"

namespace place_builtins_test {

using collision_test::CollisionFixture;
using collision_test::PLAIN;
using collision_test::WALL;

// A geometry built-in called with plain numbers; the real it answers.
double Geometry(BuiltinRoutine routine, std::vector<double> numbers)
{
    // The arguments must stay in place for the length of the call, since the routine gets a bare
    // pointer and a count.
    std::vector<RValue> args(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
    qwl::Value result;
    // Both instance arguments are null: these routines work from their numbers alone.
    routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    // A result of another kind fails the test here without ending it, so the remaining rows of a
    // table still run.
    EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL);
    return result.get()->real;
}

// One row of a table: the arguments in the order the built-in takes them, and a text that names
// the row when it fails.
struct GeometryCase {
    const char* what;
    std::vector<double> arguments;
    double expected;
};

// Compares exactly rather than within a tolerance, because these built-ins answer with the whole
// codes 0, 1 or 2.
void ExpectTable(BuiltinRoutine routine, const std::vector<GeometryCase>& cases)
{
    for (const GeometryCase& c : cases) EXPECT_EQ(Geometry(routine, c.arguments), c.expected) << c.what;
}

// The arguments are the point, then the two corners. With x1 10 and x2 0 no x can be at least 10
// and at most 0, so reversed corners give an empty rectangle.
TEST(PlaceGeometry, PointInRectangleTakesTheCornersAsGivenAndHoldsItsEdges)
{
    ExpectTable(F_PointInRectangle, {
                                        {"inside", {5, 5, 0, 0, 10, 10}, 1},
                                        {"top-left corner", {0, 0, 0, 0, 10, 10}, 1},
                                        {"right edge", {10, 5, 0, 0, 10, 10}, 1},
                                        {"bottom edge", {5, 10, 0, 0, 10, 10}, 1},
                                        {"just past the right edge", {10.001, 5, 0, 0, 10, 10}, 0},
                                        {"just above the top edge", {5, -0.001, 0, 0, 10, 10}, 0},
                                        {"x1 > x2 holds nothing", {5, 5, 10, 0, 0, 10}, 0},
                                        {"y1 > y2 holds nothing", {5, 5, 0, 10, 10, 0}, 0},
                                    });
}

// Write a point as the first corner plus u times the edge to the second and v times the edge to
// the third. (5, 0) has u 0.5 and v 0 and is in; (5, 5) has 0.5 and 0.5, and a sum of 1 is already
// out. Swapping two corners only swaps u and v, so the winding does not matter. Corners on one
// line leave u and v undefined, and the answer is 0.
TEST(PlaceGeometry, PointInTriangleHoldsTheEdgesFromTheFirstCornerButNotTheOppositeOne)
{
    // The corners (0, 0), (10, 0), (0, 10).
    ExpectTable(F_PointInTriangle, {
                                       {"first corner", {0, 0, 0, 0, 10, 0, 0, 10}, 1},
                                       {"inside", {1, 1, 0, 0, 10, 0, 0, 10}, 1},
                                       {"edge to the second corner", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
                                       {"edge to the third corner", {0, 5, 0, 0, 10, 0, 0, 10}, 1},
                                       {"opposite edge", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
                                       {"second corner", {10, 0, 0, 0, 10, 0, 0, 10}, 0},
                                       {"beyond the opposite edge", {6, 6, 0, 0, 10, 0, 0, 10}, 0},
                                       {"left of the triangle", {-1, 1, 0, 0, 10, 0, 0, 10}, 0},
                                       {"clockwise corners", {1, 1, 0, 0, 0, 10, 10, 0}, 1},
                                       {"no area, on its line", {5, 5, 0, 0, 5, 5, 10, 10}, 0},
                                       {"no area, its first corner", {0, 0, 0, 0, 5, 5, 10, 10}, 0},
                                   });
}

// The rim cases use the 3-4-5 triangle, so 9 + 16 equals 25 with no rounding. Comparing squares
// alone would let radius -1 hold its centre, as 0 is below 1; the last row rules that out.
TEST(PlaceGeometry, PointInCircleHoldsItsRim)
{
    ExpectTable(F_PointInCircle, {
                                     {"centre", {0, 0, 0, 0, 5}, 1},
                                     {"on the rim", {3, 4, 0, 0, 5}, 1},
                                     {"on the rim, off-centre circle", {13, 24, 10, 20, 5}, 1},
                                     {"just outside", {3, 4.001, 0, 0, 5}, 0},
                                     {"radius 0 holds its centre", {2, 2, 2, 2, 0}, 1},
                                     {"negative radius holds nothing", {0, 0, 0, 0, -1}, 0},
                                 });
}

// The answer is 1 when the first rectangle lies wholly within the second, 2 when they merely meet
// and 0 when they are apart. It is not symmetric: a first rectangle that contains the second gives
// 2. Unlike the point test, corners may come in either order. The crossing row has no corner of
// either rectangle inside the other, so checking corners would not be enough.
TEST(PlaceGeometry, RectangleInRectangleCountsTouchingAsOverlap)
{
    // The destination is (0, 0, 10, 10) throughout.
    ExpectTable(F_RectangleInRectangle, {
                                            {"equal", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
                                            {"inside", {2, 2, 8, 8, 0, 0, 10, 10}, 1},
                                            {"inside, corners reversed", {8, 8, 2, 2, 0, 0, 10, 10}, 1},
                                            {"inside a reversed destination", {2, 2, 8, 8, 10, 10, 0, 0}, 1},
                                            {"sharing an edge", {10, 0, 20, 10, 0, 0, 10, 10}, 2},
                                            {"sharing a corner", {10, 10, 20, 20, 0, 0, 10, 10}, 2},
                                            {"overlapping", {5, 5, 15, 15, 0, 0, 10, 10}, 2},
                                            {"containing the destination", {-5, -5, 15, 15, 0, 0, 10, 10}, 2},
                                            {"crossing without corners inside", {-5, 4, 15, 6, 0, 0, 10, 10}, 2},
                                            {"apart", {10.5, 0, 20, 10, 0, 0, 10, 10}, 0},
                                            {"apart below", {0, 11, 10, 20, 0, 0, 10, 10}, 0},
                                        });
}

// Uses the same codes, with the rim counted as inside: 36 + 64 is exactly 100. The last row is
// within 10 of the centre on each axis, yet its nearest corner has 51.84 twice, 103.68, so
// comparing against the circle's bounding box would wrongly report a hit.
TEST(PlaceGeometry, RectangleInCircleTellsInsideFromOverlap)
{
    // The circle has its centre at (0, 0) and radius 10.
    ExpectTable(F_RectangleInCircle, {
                                         {"small rectangle at the centre", {-1, -1, 1, 1, 0, 0, 10}, 1},
                                         {"corners on the rim", {-6, -8, 6, 8, 0, 0, 10}, 1},
                                         {"rectangle holding the circle", {-20, -20, 20, 20, 0, 0, 10}, 2},
                                         {"touching the rim", {10, 0, 20, 5, 0, 0, 10}, 2},
                                         {"a corner inside", {5, 5, 20, 20, 0, 0, 10}, 2},
                                         {"apart", {10.5, 0, 20, 5, 0, 0, 10}, 0},
                                         {"diagonally apart", {7.2, 7.2, 20, 20, 0, 0, 10}, 0},
                                     });
}

// Corners follow the rule of the point test, so one at (5, 5) on the opposite edge is out, while
// (2, 0) and (4, 0) on the base are in and give 2. The row holding the base has no rectangle
// corner in the triangle and can only be found from the edges or the triangle's own corners.
TEST(PlaceGeometry, RectangleInTriangleCountsTouchingAsApartUnlessACornerIsInside)
{
    // The triangle (0, 0), (10, 0), (0, 10) throughout.
    ExpectTable(F_RectangleInTriangle,
                {
                    {"inside", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
                    {"one corner inside", {-5, -5, 1, 1, 0, 0, 10, 0, 0, 10}, 2},
                    {"holding the triangle", {-5, -5, 15, 15, 0, 0, 10, 0, 0, 10}, 2},
                    {"holding the base, no corner inside", {-5, -5, 15, 1, 0, 0, 10, 0, 0, 10}, 2},
                    {"touching the opposite edge", {5, 5, 8, 8, 0, 0, 10, 0, 0, 10}, 0},
                    {"a corner on an edge from the first corner", {2, -5, 4, 0, 0, 0, 10, 0, 0, 10}, 2},
                    {"beyond the opposite edge", {6, 6, 8, 8, 0, 0, 10, 0, 0, 10}, 0},
                    {"left of it", {-5, 0, -1, 5, 0, 0, 10, 0, 0, 10}, 0},
                });
}

// The place, position and distance built-ins, on 16 x 16 boxes (an instance
// at (x, y) covers x to x + 16).
class PlaceBuiltins : public CollisionFixture {
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        // The table is global, so whatever an earlier test left in it is dropped before the groups
        // are registered.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the table goes while the fixture's room still stands.
        Builtin_FreeTable();
        CollisionFixture::TearDown();
    }

    // Calls the built-in through the table, as compiled code does.
    static double Call(const char* name, CInstance* self, std::vector<double> numbers)
    {
        const qwl::Value result = test_support::CallBuiltin(name, self, {numbers.begin(), numbers.end()});
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL) << name;
        return result.get()->real;
    }
};

TEST_F(PlaceBuiltins, PlaceFreeSeesOnlySolidsWhilePositionEmptySeesEveryInstance)
{
    // The three boxes cover 0 to 16, 40 to 56 and 100 to 116. Trying self at x 30 makes it span 30
    // to 46 and reach into the wall; at x 90 it spans 90 to 106 and meets only the plain instance,
    // which is not solid.
    CInstance* self = Create(PLAIN, 0.0f);
    Create(WALL, 40.0f);
    Create(PLAIN, 100.0f);

    EXPECT_EQ(Call("place_free", self, {30, 0}), 0.0) << "overlapping the wall";
    EXPECT_EQ(Call("place_free", self, {90, 0}), 1.0) << "overlapping a plain instance";
    EXPECT_EQ(Call("place_free", self, {200, 0}), 1.0) << "nothing there";
    // Asking about a place must leave the instance where it was.
    EXPECT_EQ(self->i_x, 0.0f) << "self is put back";

    EXPECT_EQ(Call("position_empty", self, {45, 5}), 0.0) << "in the wall";
    EXPECT_EQ(Call("position_empty", self, {105, 5}), 0.0) << "in a plain instance";
    EXPECT_EQ(Call("position_empty", self, {5, 5}), 0.0) << "in self";
    EXPECT_EQ(Call("position_empty", self, {70, 5}), 1.0) << "between them";
}

TEST_F(PlaceBuiltins, PlaceSnappedAllowsAThousandthAndIgnoresSnapsOfZeroOrLess)
{
    CInstance* self = Create(PLAIN, 32.0f, 48.0f);
    EXPECT_EQ(Call("place_snapped", self, {16, 16}), 1.0);
    EXPECT_EQ(Call("place_snapped", self, {0, 0}), 1.0);
    // The negative snap leaves x unchecked, and 48 is twice 24, so y decides.
    EXPECT_EQ(Call("place_snapped", self, {-5, 24}), 1.0);
    // The nearest multiple of 10 is 30, which is 2 away from 32 and far beyond the tolerance.
    EXPECT_EQ(Call("place_snapped", self, {10, 0}), 0.0);
    EXPECT_EQ(Call("place_snapped", self, {0, 10}), 0.0);
    EXPECT_EQ(Call("place_snapped", self, {64, 0}), 0.0) << "32 is half way: rounds to the even 0";

    // Off by 0.0005, within the thousandth allowed; the next position is off by 0.002 and fails on
    // x although y still fits.
    Instance_SetPosition(self, 32.0005f, 48.0f);
    EXPECT_EQ(Call("place_snapped", self, {16, 16}), 1.0);
    Instance_SetPosition(self, 32.002f, 48.0f);
    EXPECT_EQ(Call("place_snapped", self, {16, 16}), 0.0);
}

TEST_F(PlaceBuiltins, DistanceToPointMeasuresFromTheBoxEdgesIncluded)
{
    CInstance* self = Create(PLAIN, 0.0f);
    const struct {
        double x, y, expected;
    } cases[] = {
        {8, 8, 0}, {16, 16, 0}, {0, 0, 0}, {20, 8, 4}, {-3, 8, 3}, {8, 26, 10}, {20, 19, 5}, {-3, -4, 5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Call("distance_to_point", self, {c.x, c.y}), c.expected) << c.x << ", " << c.y;

    // A moved instance is measured from its new box.
    Instance_SetPosition(self, 100.0f, 0.0f);
    // The box now starts at 100, so x 90 is 10 short of it. No flush comes before this call, so
    // the answer may not rest on the old box.
    EXPECT_DOUBLE_EQ(Call("distance_to_point", self, {90, 8}), 10.0);
}

TEST_F(PlaceBuiltins, DistanceToObjectTakesTheNearestLiveInstanceOtherThanSelf)
{
    CInstance* self = Create(PLAIN, 0.0f);
    // 1000000 is the answer when there is nothing to measure, and self does not count even when it
    // is of the object asked for.
    EXPECT_EQ(Call("distance_to_object", self, {PLAIN}), 1000000.0) << "only self";
    EXPECT_EQ(Call("distance_to_object", self, {WALL}), 1000000.0) << "no instance";

    Create(PLAIN, 0.0f, 40.0f);                     // 24 below
    CInstance* near = Create(PLAIN, 20.0f, 19.0f);  // 4 right, 3 below
    CInstance* wall = Create(WALL, 10.0f, 10.0f);   // overlapping
    EXPECT_DOUBLE_EQ(Call("distance_to_object", self, {PLAIN}), 5.0);
    EXPECT_DOUBLE_EQ(Call("distance_to_object", self, {static_cast<double>(near->i_id)}), 5.0);
    // Over all instances the overlapping wall wins with 0, although the nearest plain one is 5
    // away.
    EXPECT_DOUBLE_EQ(Call("distance_to_object", self, {-3}), 0.0);

    // Sets the flag by hand while the instance stays in the room, so the built-in itself has to
    // skip it. The next nearest starts at y 40, which is 24 below self's bottom edge at 16.
    near->m_Instflags |= INSTANCE_DESTROYED;
    EXPECT_DOUBLE_EQ(Call("distance_to_object", self, {PLAIN}), 24.0) << "a destroyed instance is not measured";
    wall->m_Instflags |= INSTANCE_DEACTIVATED;
    EXPECT_EQ(Call("distance_to_object", self, {WALL}), 1000000.0) << "nor a deactivated one";
    // Takes the flags off again, so the teardown meets ordinary instances.
    near->m_Instflags &= ~INSTANCE_DESTROYED;
    wall->m_Instflags &= ~INSTANCE_DEACTIVATED;
}

// A per-pixel mask sampled at a frame or a place no int holds: each becomes
// the lowest int, as the processor converts it. That frame wraps into the
// frames; that column lies off the mask, so it is sampled as empty.
TEST_F(PlaceBuiltins, AMaskSampledPastTheIntRangeTakesTheLowestInt)
{
    // Two frames of 32 bytes, one bit for each pixel of a 16 x 16 box. With all bits set, a miss
    // can only come from where the mask is sampled. The array is static because the sprite keeps a
    // bare pointer to it.
    static uint8_t masks[2 * 2 * 16];
    std::fill(std::begin(masks), std::end(masks), uint8_t{0xFF});
    CSprite* sprite = Sprite_Get(collision_test::ANIMATED_MASK_SPRITE);
    sprite->fileMaskData = masks;
    sprite->fileMaskCount = 2;
    CInstance* spinner = Create(collision_test::SPINNER, 100.0f, 100.0f);
    // None of these values fits an int. The lowest int is even, so with two frames it wraps to
    // frame 0, and the point 5 pixels into the mask is hit.
    for (const float frame : {NAN, 1e20f, -1e20f}) {
        spinner->i_imageindex = frame;
        EXPECT_EQ(Call("position_meeting", nullptr, {105, 105, collision_test::SPINNER}), 1.0) << frame;
    }
    spinner->i_imageindex = 0.0f;
    // 3e9 is above 2147483647, the largest int, so the column taken from it is the lowest int
    // instead. The rectangle starts right at the instance, yet the precise test finds no set pixel
    // and the answer is -4, no instance.
    Create(collision_test::SPINNER, 3e9f, 100.0f);
    EXPECT_EQ(Call("collision_rectangle", nullptr, {3e9, 100, 3.1e9, 110, collision_test::SPINNER, 1, 0}), -4.0);
    // The sprite outlives this block of the test, so its mask is detached and the count cleared,
    // leaving no trace for code that uses it later.
    sprite->fileMaskData = nullptr;
    sprite->fileMaskCount = 0;
}

}  // namespace place_builtins_test
