// game_get_speed and game_set_speed over the game clock.
#include <gtest/gtest.h>

#include <string>

#include "runner/clock/game_speed_builtins.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/script/compiled_value.h"
#include "tests/support/runner_fixture.h"

namespace game_speed_test {

using qwl::Value;

// Sets and reads the game's speed through the two built-ins and compares it with the frame rate
// stored in the global game clock. Type 0 means frames per second and type 1 microseconds per
// frame, yet the clock holds only frames per second, so type 1 is converted both ways. The clock
// is shared, so SetUp starts a test at 60. Set turns a reported error into a returned string.
class GameSpeed : public test_support::RunnerTest {
protected:
    void SetUp() override { GameClock_SetFPS(&g_GameClock, 60.0); }

    static double Get(double type)
    {
        Value args[1] = {Value(type)};
        Value result;
        F_GameGetSpeed(*result.get(), nullptr, nullptr, 1, args[0].get());
        return RValue_ToReal(result.get());
    }
    // The reported message, "" when none.
    static std::string Set(double value, double type)
    {
        RValue args[2];
        RValue_InitReal(&args[0], value);
        RValue_InitReal(&args[1], type);
        Value result;
        g_ErrorsThrow = true;
        std::string error;
        try {
            F_GameSetSpeed(*result.get(), nullptr, nullptr, 2, args);
        } catch (OVQWLException& exception) {
            // Read the message first: releasing the value may free its text.
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return error;
    }
};

TEST_F(GameSpeed, SpeedReadsAsFramesPerSecondOrMicrosecondsPerFrame)
{
    EXPECT_EQ(Get(0), 60.0);
    EXPECT_NEAR(Get(1), 16666.67, 0.01);

    // 30 microseconds per frame is 1000000 / 30, about 33333 frames per second. Zero is stored as
    // 0 rather than divided by.
    const struct {
        double value;
        double type;
        double fps;
    } cases[] = {
        {30, 0, 30},
        {30, 1, 1000000.0 / 30},  // microseconds per frame
        {50, 2, 60},              // an unknown type changes nothing
        {0, 1, 0},                // no set speed
    };
    for (const auto& c : cases) {
        // Back to 60 before a case, so the row with the unknown type shows that 60 survived and
        // not what the row before left.
        GameClock_SetFPS(&g_GameClock, 60.0);
        EXPECT_EQ(Set(c.value, c.type), "");
        EXPECT_DOUBLE_EQ(g_GameClock.fps.load(), c.fps) << c.value << " " << c.type;
    }
    // The last row left the clock at 0; the time per frame then reads 0 as well, not 1000000 / 0.
    EXPECT_EQ(Get(0), 0.0);
    EXPECT_EQ(Get(1), 0.0);
}

TEST_F(GameSpeed, NegativeSpeedIsReportedAndKeepsTheSpeed)
{
    EXPECT_EQ(Set(-1, 0), "game_set_speed() - game time can't run backwards");
    EXPECT_EQ(g_GameClock.fps.load(), 60.0);
}

}  // namespace game_speed_test
