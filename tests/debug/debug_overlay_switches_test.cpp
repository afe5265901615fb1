// The overlay switches game code sets: the flags word, the collapsed windows,
// the scale and the opacity, called by name as compiled code calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/debug/debug_overlay.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace debug_overlay_switches_test {

using test_support::BuiltinArg;
using test_support::CallBuiltin;

// Checks the debug overlay's switches from the game's side: each test calls show_debug_overlay or
// show_debug_log by name, then reads the result through the overlay's getters. The fixture fills
// the builtin table afresh for each test, since the calls find their functions there. The switches
// outlive a call, so a test either resets them first or builds on what the call before it left.
class OverlaySwitches : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override { Builtin_FreeTable(); }

    static qwl::Value Undefined()
    {
        RValue value;
        RValue_InitUndefined(&value);
        return qwl::Value(value);
    }
    static bool IsOpen() { return RValue_ToReal(CallBuiltin("is_debug_overlay_open", nullptr, {}).get()) != 0.0; }
};

TEST_F(OverlaySwitches, OpeningAndClosingSetTheFlagWords)
{
    // With one argument the FPS window starts collapsed, so both words hold the open and FPS bits.
    // A second argument of 0 leaves only the open bit in the collapsed word.
    const struct {
        std::vector<BuiltinArg> show;
        uint32_t flags, collapsed;
    } cases[] = {
        {{1.0}, OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS, OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS},
        // Not collapsed: the FPS window shows expanded.
        {{1.0, 0.0}, OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS, OVERLAY_FLAG_OPEN},
        {{1.0, Undefined()}, OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS, OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS},
        {{0.0}, 0, 0},
    };
    for (const auto& c : cases) {
        // Closing keeps the FPS bit, so without this reset the {0.0} row would still see it from
        // the row before.
        DebugOverlay_ResetSwitches();
        CallBuiltin("show_debug_overlay", nullptr, c.show);
        EXPECT_EQ(DebugOverlay_GetFlags(), c.flags) << c.show.size();
        EXPECT_EQ(DebugOverlay_GetCollapsed(), c.collapsed) << c.show.size();
    }

    DebugOverlay_ResetSwitches();
    CallBuiltin("show_debug_overlay", nullptr, {1.0});
    EXPECT_TRUE(IsOpen());
    CallBuiltin("show_debug_log", nullptr, {1.0});
    // Closing clears only the open bit, of the flags word only: the windows stay chosen.
    CallBuiltin("show_debug_overlay", nullptr, {0.0});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_FPS | OVERLAY_FLAG_LOG);
    EXPECT_EQ(DebugOverlay_GetCollapsed(), OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS);
    CallBuiltin("show_debug_log", nullptr, {1.0});
    EXPECT_TRUE(IsOpen());
    CallBuiltin("show_debug_log", nullptr, {0.0});  // closes the overlay too
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_FPS);
}

TEST_F(OverlaySwitches, ScaleAndOpacityAreClamped)
{
    // Scale is held to 0.5 through 4 and opacity to 0 through 1. The last row lies inside both
    // ranges and comes back unchanged.
    const struct {
        double scale, opacity;
        float wantScale, wantOpacity;
    } cases[] = {{10.0, -1.0, 4.0f, 0.0f}, {0.1, 2.0, 0.5f, 1.0f}, {1.5, 0.25, 1.5f, 0.25f}};
    for (const auto& c : cases) {
        CallBuiltin("show_debug_overlay", nullptr, {1.0, Undefined(), c.scale, c.opacity});
        EXPECT_FLOAT_EQ(DebugOverlay_GetScale(), c.wantScale) << c.scale;
        EXPECT_FLOAT_EQ(DebugOverlay_GetOpacity(), c.wantOpacity) << c.opacity;
    }
    // Undefined leaves a setting as it is.
    CallBuiltin("show_debug_overlay", nullptr, {1.0, Undefined(), Undefined(), Undefined()});
    // Both numbers come from the last row of the table above, so that row has to stay last.
    EXPECT_FLOAT_EQ(DebugOverlay_GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(DebugOverlay_GetOpacity(), 0.25f);
}

}  // namespace debug_overlay_switches_test
