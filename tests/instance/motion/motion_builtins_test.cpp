/*
 * Runs the motion built-ins by name through the built-in table and checks where the instance ends
 * up, which instances it met and which error is raised. The fixture builds on the collision
 * fixture, gives its room a size and fills the table anew for every test. Arguments and results
 * travel as script values, so the helpers wrap numbers, unpack arrays of instance references and
 * turn a raised error into text. Instances made in a test stay in the room until it ends, so cases
 * that share a test have to move theirs out of each other's way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/random.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/instance/collision/collision_test_support.h"
#include "tests/support/writer_game.h"

namespace motion_builtins_test {

using collision_test::CollisionFixture;
using collision_test::PLAIN;
using collision_test::WALL;
using qwl::Value;

// 10 divided by the square root of 2, since a diagonal of length 10 covers the same distance on
// both axes.
constexpr float kSlide = 7.0710678f;  // a 45-degree slide of a 10-pixel step, on each axis

// The motion built-ins, on 16 x 16 boxes (an instance at (x, y) covers x to
// x + 16) in a 640 x 480 room.
class MotionBuiltins : public CollisionFixture {
protected:
    // The base set-up comes first because it provides the room. The table is emptied before
    // registering so that each test starts from the same rows.
    void SetUp() override
    {
        CollisionFixture::SetUp();
        m_room->m_width = 640;
        m_room->m_height = 480;
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }

    void TearDown() override
    {
        Builtin_FreeTable();
        CollisionFixture::TearDown();
    }

    // Calls the built-in through the table, as compiled code does.
    static Value Call(const char* name, CInstance* self, std::vector<Value> arguments)
    {
        return test_support::CallBuiltin(name, self, {arguments.begin(), arguments.end()});
    }

    static Value N(double number) { return Value(number); }

    static Value Collide(CInstance* self, std::vector<Value> arguments)
    {
        return Call("move_and_collide", self, std::move(arguments));
    }

    // The instance ids an array result holds, in order.
    static std::vector<int32_t> Ids(const Value& result)
    {
        std::vector<int32_t> ids;
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_ARRAY);
        // A failed EXPECT does not end the function, so it returns here before the array pointer
        // of a value that is no array is used.
        if (RValue_Kind(result.get()) != VALUE_ARRAY) return ids;
        for (int32_t i = 0; i < RefArray_Length(result.get()->arr); ++i) {
            const RValue* item = RefArray_Element(result.get()->arr, i);
            EXPECT_EQ(RValue_Kind(item), VALUE_REF);
            EXPECT_EQ(RValue_RefType(item), REFTYPE_INSTANCE);
            ids.push_back(RValue_RefIndex(item));
        }
        return ids;
    }

    // Switches errors to exceptions for one call and returns the message. When nothing is raised
    // the result is empty, which fails the callers' substring checks.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The exception holds a script value that has to be given back by hand. The message
            // was copied into the string before that.
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    // The small tolerance takes up rounding from adding several single-precision steps.
    static void ExpectAt(const CInstance* instance, float x, float y)
    {
        EXPECT_NEAR(instance->i_x, x, 1e-4);
        EXPECT_NEAR(instance->i_y, y, 1e-4);
    }
};

TEST_F(MotionBuiltins, MoveAndCollideSlidesPastAWallAheadAt45DegreesOnTheFreeSide)
{
    // Moving right by 40 in four steps of 10: the wall blocks the first step;
    // the first slide tried goes up and right, the second down and right.
    const struct {
        const char* what;
        float wallY;
        float endY;
    } cases[] = {
        {"wall low: slides up", 12.0f, -kSlide},
        {"wall high: slides down", -12.0f, kSlide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* self = Create(PLAIN, 0.0f);
        CInstance* wall = Create(WALL, 20.0f, c.wallY);
        // With the wall low it covers y 12 to 28. A first step to x 10 would reach 26, past the
        // wall's edge at 20. The slide up puts the box at y -7.07 to 8.93, clear of the wall. With
        // the wall high, covering -12 to 4, that same slide is blocked and the one down is free.
        const Value met = Collide(self, {N(40), N(0), N(WALL)});
        // The slide used one step; the other three go straight on.
        ExpectAt(self, kSlide + 30.0f, c.endY);
        EXPECT_EQ(Ids(met), std::vector<int32_t>{wall->i_id});
        // Both are parked far apart, so that the next case meets only its own pair.
        Instance_SetPosition(self, -1000.0f, -1000.0f);
        Instance_SetPosition(wall, 1000.0f, 1000.0f);
    }
}

TEST_F(MotionBuiltins, MoveAndCollideGlidesAlongAFloorItMeetsAtAnAngleAndListsItOnce)
{
    CInstance* floor = Create(WALL, 0.0f, 32.0f);
    Instance_SetImageXScale(floor, 10.0f);  // 0 to 160
    CInstance* self = Create(PLAIN, 0.0f, 13.0f);
    const Value met = Collide(self, {N(8), N(8), N(WALL)});
    // One free diagonal step of (2, 2); then three blocked steps, each turned
    // 45 degrees into a level slide of the step's length.
    const float step = 2.0f * 1.4142135f;
    // The box starts with its bottom at 29; one step of 2 brings it to 31, and another would reach
    // 33, below the floor's top at 32. So y stays at 15 while x gains three times 2.83 and ends
    // near 10.49.
    ExpectAt(self, 2.0f + 3.0f * step, 15.0f);
    // The floor blocks three of the steps but appears once in the result.
    EXPECT_EQ(Ids(met), std::vector<int32_t>{floor->i_id});

    // A maximum x move of 0 pins x; y still moves until the floor.
    CInstance* pinned = Create(PLAIN, 100.0f, 13.0f);
    // After the target come the number of steps, the preferred direction in x and y, and the
    // largest move in x and y. The final -1 sets no limit, whereas 0 allows no movement.
    Collide(pinned, {N(8), N(8), N(WALL), N(4), N(0), N(0), N(0), N(-1)});
    ExpectAt(pinned, 100.0f, 15.0f);
}

TEST_F(MotionBuiltins, MoveAndCollideWithAPreferredDirectionTriesOnlyThatSide)
{
    CInstance* self = Create(PLAIN, 0.0f);
    CInstance* wall = Create(WALL, 20.0f, 12.0f);
    // The scale stretches the 16-pixel box to 64, so the wall runs from 12 to 76.
    Instance_SetImageYScale(wall, 4.0f);  // 12 to 76: no slide down gets past it
    // Preferring down: every slide runs into the wall, so the move ends where it began.
    const Value stuck = Collide(self, {N(40), N(0), N(WALL), N(4), N(0), N(1)});
    ExpectAt(self, 0.0f, 0.0f);
    // An instance that stops the move is reported even when no ground was gained.
    EXPECT_EQ(Ids(stuck), std::vector<int32_t>{wall->i_id});
    // Preferring up: the same slide as without a preference.
    Collide(self, {N(40), N(0), N(WALL), N(4), N(0), N(-5)});
    // The result equals the case without a preference, so the size of the -5 does not stretch the
    // slide. The stuck move left self at the origin, and no reset was needed in between.
    ExpectAt(self, kSlide + 30.0f, -kSlide);
}

TEST_F(MotionBuiltins, MoveAndCollideDoesNotMoveWhenThereIsNothingToDo)
{
    CInstance* self = Create(PLAIN, 0.0f);
    CInstance* wall = Create(WALL, 100.0f);
    const struct {
        const char* what;
        float startX;
        std::vector<double> arguments;
    } cases[] = {
        {"no distance", 0.0f, {0, 0, WALL}},
        {"below the epsilon", 0.0f, {0.000001, -0.000001, WALL}},
        {"no one as target", 0.0f, {40, 0, -4}},
        {"no iterations", 0.0f, {40, 0, WALL, 0}},
        {"starting inside the target", 90.0f, {-40, 0, WALL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case starts at 90, where the box reaches 106 and overlaps the wall at 100. Even
        // a move leading away from the wall is refused, and the overlap is not reported.
        Instance_SetPosition(self, c.startX, 0.0f);
        std::vector<Value> arguments;
        for (double number : c.arguments) arguments.push_back(N(number));
        const Value met = Collide(self, std::move(arguments));
        ExpectAt(self, c.startX, 0.0f);
        EXPECT_TRUE(Ids(met).empty());
    }
    EXPECT_EQ(wall->i_x, 100.0f);
}

TEST_F(MotionBuiltins, MoveAndCollideMovesTheWholeWayWhenFreeAndUndefinedKeepsDefaults)
{
    CInstance* self = Create(PLAIN, 0.0f);
    Create(WALL, 0.0f, 100.0f);
    EXPECT_TRUE(Ids(Collide(self, {N(30), N(-40), N(WALL)})).empty());
    ExpectAt(self, 30.0f, -40.0f);
    // Undefined in the five optional places acts like leaving them out. The move is the exact
    // reverse of the one before, so it must end at the start.
    Collide(self, {N(-30), N(40), N(WALL), Value(), Value(), Value(), Value(), Value()});
    ExpectAt(self, 0.0f, 0.0f);
    // -1 names self, which never meets itself.
    Collide(self, {N(10), N(0), N(-1)});
    ExpectAt(self, 10.0f, 0.0f);
}

TEST_F(MotionBuiltins, MoveAndCollideAndThePathStartersNeedAnInstance)
{
    EXPECT_THAT(ErrorOf([] {
                    Collide(nullptr, {N(1), N(0), N(WALL)});
                }),
                testing::HasSubstr("move_and_collide::current self is not an instance"));
    EXPECT_THAT(ErrorOf([] {
                    Call("path_start", nullptr, {N(0), N(1), N(0), N(0)});
                }),
                testing::HasSubstr("path_start :: function cannot be called from outside the scope of an instance"));
    EXPECT_THAT(ErrorOf([] { Call("path_end", nullptr, {}); }),
                testing::HasSubstr("path_end :: function cannot be called from outside the scope of an instance"));
    // With a valid self the check goes on to the path, and index 3 names none here.
    CInstance* self = Create(PLAIN, 0.0f);
    EXPECT_THAT(ErrorOf([self] {
                    Call("path_start", self, {N(3), N(1), N(0), N(0)});
                }),
                testing::HasSubstr("path_start argument 1 invalid reference"));
}

TEST_F(MotionBuiltins, MoveWrapCarriesAnInstancePastAnEdgeAndItsMarginToTheOtherSide)
{
    CInstance* self = Create(PLAIN, 0.0f);
    const struct {
        float x, y;
        bool horizontal, vertical;
        float margin;
        float endX, endY;
    } cases[] = {
        {-1, 10, true, true, 0, 639, 10},   {641, 10, true, true, 0, 1, 10},     {-5, 10, true, true, 10, -5, 10},
        {-11, 10, true, true, 10, 649, 10}, {-1, -1, false, true, 0, -1, 479},   {-1, -1, true, false, 0, 639, -1},
        {700, 500, true, true, 0, 60, 20},  {640, 480, true, true, 0, 640, 480},
    };
    for (const auto& c : cases) {
        Instance_SetPosition(self, c.x, c.y);
        // An instance wraps only when strictly past the edge plus the margin, and then travels the
        // room's size plus twice the margin. With a margin of 10, x -5 stays, while -11 becomes
        // -11 + 640 + 20 = 649. Exactly 640 with no margin stays too.
        Call("move_wrap", self, {Value(c.horizontal), Value(c.vertical), N(c.margin)});
        EXPECT_EQ(self->i_x, c.endX) << c.x << ", " << c.y << " margin " << c.margin;
        EXPECT_EQ(self->i_y, c.endY) << c.x << ", " << c.y << " margin " << c.margin;
    }
}

TEST_F(MotionBuiltins, MoveRandomFindsAFreeSnappedPlaceInsideTheRoomOrStays)
{
    // A fixed seed makes the places tried the same on each run.
    Random_Seed(7);
    CInstance* wall = Create(WALL, 0.0f);
    Instance_SetImageXScale(wall, 20.0f);  // the left half, 0 to 320
    Instance_SetImageYScale(wall, 30.0f);  // and all the way down
    CInstance* self = Create(PLAIN, 400.0f, 100.0f);
    for (int32_t i = 0; i < 20; ++i) {
        Call("move_random", self, {N(32), N(48)});
        EXPECT_GE(self->i_x, 320.0f);
        // The room's width of 640 less the box's 16 gives 624; in the same way 480 less 16 gives
        // 464 for y.
        EXPECT_LE(self->i_x, 624.0f) << "the box stays inside the room";
        EXPECT_LE(self->i_y, 464.0f);
        EXPECT_EQ(static_cast<int32_t>(self->i_x) % 32, 0);
        EXPECT_EQ(static_cast<int32_t>(self->i_y) % 48, 0);
    }

    // A room full of solids: after its attempts the instance stays put.
    Instance_SetImageXScale(wall, 40.0f);
    // At 40 times its width the wall covers all 640 pixels, so no free place is left. The start is
    // off any grid, which would show up an unwanted snap.
    Instance_SetPosition(self, 123.0f, 45.0f);
    Call("move_random", self, {N(0), N(0)});
    ExpectAt(self, 123.0f, 45.0f);
}

TEST_F(MotionBuiltins, TheMotionRowsPassTheirArgumentsInOrder)
{
    CInstance* self = Create(PLAIN, 0.0f);
    // Direction 90 is up, and y grows downward, so the vertical speed comes out negative.
    Call("motion_set", self, {N(90), N(4)});
    EXPECT_FLOAT_EQ(self->i_hspeed, 0.0f);
    EXPECT_FLOAT_EQ(self->i_vspeed, -4.0f);
    // Adding 3 to the right to the 4 upward gives a total speed of 5. Swapped arguments would give
    // other numbers.
    Call("motion_add", self, {N(0), N(3)});
    EXPECT_FLOAT_EQ(self->i_hspeed, 3.0f);
    EXPECT_FLOAT_EQ(self->i_speed, 5.0f);

    // Setting speeds has not moved self from the origin, so the target is 50 away and a speed of
    // 10 splits into 6 and 8.
    Call("move_towards_point", self, {N(30), N(40), N(10)});
    EXPECT_FLOAT_EQ(self->i_hspeed, 6.0f);
    EXPECT_FLOAT_EQ(self->i_vspeed, 8.0f);

    Instance_SetPosition(self, 20.0f, 9.0f);
    // A grid size of 0 leaves that axis alone: x goes from 20 to 16, y stays at 9.
    Call("move_snap", self, {N(16), N(0)});
    ExpectAt(self, 16.0f, 9.0f);

    // Toward a wall 40 to the right: contact leaves the boxes touching.
    Instance_SetPosition(self, 0.0f, 0.0f);
    Create(WALL, 40.0f);
    Call("move_contact_solid", self, {N(0), N(100)});
    // The wall begins at 40 and the box is 16 wide, so they touch at x 24, well short of the
    // allowed 100.
    ExpectAt(self, 24.0f, 0.0f);
    Instance_SetPosition(self, 30.0f, 0.0f);
    // At 30 the box reaches 46 and overlaps the wall. Moving left, it stops at the first place
    // that is free, the same 24.
    Call("move_outside_solid", self, {N(180), N(100)});
    ExpectAt(self, 24.0f, 0.0f);
}

}  // namespace motion_builtins_test
