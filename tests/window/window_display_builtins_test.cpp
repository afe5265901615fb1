/*
 * Checks the window and display built-ins by calling them by name and reading back the result
 * through a matching getter, the shared runner block or g_DisplayReset. The fixture registers the
 * built-in groups before a test and frees the table afterwards, because CallBuiltin needs the
 * names there. A size or fullscreen change is not carried out at once: it arms
 * g_DisplayReset.countdown, which the tests read as the sign that a change was accepted. Cursor
 * slots and the choice of monitor are checked by calling their functions directly with tables of
 * cases.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_present.h"
#include "runner/script/builtin_table.h"
#include "runner/window/window.h"
#include "runner/window/window_display_builtins.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/window_cursor.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

using test_support::CallBuiltin;

double Real(const qwl::Value& value) { return RValue_ToReal(value.get()); }

// Without a window: the routines work on the shared block, as a headless run does.
class WindowDisplayBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Emptied first, so the groups are registered into a table that holds nothing from an
        // earlier test.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        // The countdown is global; a reset left pending elsewhere would spoil the checks that
        // expect 0.
        g_DisplayReset.countdown = 0;
    }
    void TearDown() override
    {
        // Caption and cursor outlive a test, so what the round trip stored is put back here.
        Window_SetCaption("");
        Window_SetCursor(0);
        Builtin_FreeTable();
    }
};

TEST_F(WindowDisplayBuiltins, SettersAndGettersRoundTrip)
{
    CallBuiltin("window_set_caption", nullptr, {qwl::Value("Corvellan")});
    EXPECT_STREQ(RValue_GetStringOrEmpty(CallBuiltin("window_get_caption", nullptr, {}).get()), "Corvellan");
    GR_Window_SetCaptionFast("Corvellan, fast");  // the compiled game's direct entry
    EXPECT_STREQ(RValue_GetStringOrEmpty(CallBuiltin("window_get_caption", nullptr, {}).get()), "Corvellan, fast");
    CallBuiltin("window_set_colour", nullptr, {0xFF402010});  // the top byte is not part of a colour
    EXPECT_EQ(Real(CallBuiltin("window_get_color", nullptr, {})), 0x402010);

    CallBuiltin("display_set_sleep_margin", nullptr, {4});
    EXPECT_EQ(Real(CallBuiltin("display_get_sleep_margin", nullptr, {})), 4);
    CallBuiltin("display_set_timing_method", nullptr, {2});
    CallBuiltin("display_set_timing_method", nullptr, {5});  // not a method: ignored
    EXPECT_EQ(Real(CallBuiltin("display_get_timing_method", nullptr, {})), 2);

    // -20 is no pointer: stored, but the visible pointer stays.
    CallBuiltin("window_set_cursor", nullptr, {-20});
    EXPECT_EQ(Real(CallBuiltin("window_get_cursor", nullptr, {})), -20);
    EXPECT_EQ(Real(CallBuiltin("window_get_visible", nullptr, {})), 1);
    EXPECT_EQ(Real(CallBuiltin("display_get_orientation", nullptr, {})), 0);
}

TEST_F(WindowDisplayBuiltins, CursorValuesMapToTheirPointers)
{
    // Several values share a slot, such as -12 and -21 in slot 10. Slot -1 means the value has no
    // pointer, as for -20 and 1.
    const struct {
        int32_t value;
        int32_t slot;
    } cases[] = {{0, 0},   {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},   {-6, 4},   {-9, 7},   {-10, 8},
                 {-11, 9}, {-12, 10}, {-21, 10}, {-13, 11}, {-18, 11}, {-19, 12}, {-22, 14}, {-20, -1}, {1, -1}};
    for (const auto& c : cases) EXPECT_EQ(Window_CursorSlot(c.value), c.slot) << c.value;
}

TEST_F(WindowDisplayBuiltins, SizeAndFullscreenAskForTheDisplayResetOnlyOnAChange)
{
    // The setters compare a request with these fields, so each is given a known start. The
    // windowed and fullscreen styles are set apart so that currentStyle shows which one was
    // applied.
    SharedRunnerBlock& block = *SharedRunnerBlock_Get();
    block.clientWidth = 640;
    block.clientHeight = 480;
    block.fullscreenWanted = 0;
    block.borderlessFullscreen = 0;
    block.windowedStyle = block.currentStyle = WINDOW_STYLE_FIXED;
    block.fullscreenStyle = WINDOW_STYLE_FULLSCREEN;

    CallBuiltin("window_set_size", nullptr, {640, 480});  // the size it has: nothing
    EXPECT_EQ(g_DisplayReset.countdown, 0);
    CallBuiltin("window_set_size", nullptr, {0, 480});  // not positive: ignored
    EXPECT_EQ(g_DisplayReset.countdown, 0);
    // A real change, 640 x 480 to 800 x 600, starts the countdown at 10 and keeps the requested
    // size beside it.
    CallBuiltin("window_set_size", nullptr, {800, 600});
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    EXPECT_EQ(g_DisplayReset.requestedWidth, 800);

    g_DisplayReset.countdown = 1;  // a reset due this tick stays due
    CallBuiltin("window_set_size", nullptr, {1024, 768});
    EXPECT_EQ(g_DisplayReset.countdown, 1);

    g_DisplayReset.countdown = 0;
    CallBuiltin("window_set_fullscreen", nullptr, {1});
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    EXPECT_EQ(Real(CallBuiltin("window_get_fullscreen", nullptr, {})), 1);
    // Cleared again, so a countdown still at 0 after the repeated call proves that it armed
    // nothing.
    g_DisplayReset.countdown = 0;
    CallBuiltin("window_set_fullscreen", nullptr, {1});  // already wanted: no second switch
    EXPECT_EQ(g_DisplayReset.countdown, 0);

    // With borderless fullscreen the style changes instead of the swap chain.
    CallBuiltin("window_enable_borderless_fullscreen", nullptr, {1});
    // Fullscreen is wanted at this point, so 0 is a real change and brings the windowed style
    // back; the next call switches the other way.
    CallBuiltin("window_set_fullscreen", nullptr, {0});
    EXPECT_EQ(block.currentStyle, block.windowedStyle);
    CallBuiltin("window_set_fullscreen", nullptr, {1});
    EXPECT_EQ(block.currentStyle, block.fullscreenStyle);
    EXPECT_EQ(Real(CallBuiltin("window_get_showborder", nullptr, {})), 0);

    // An explicit reset is armed at 1 and not at the 10 a size change gets.
    CallBuiltin("display_reset", nullptr, {0, 1});
    EXPECT_EQ(g_DisplayReset.countdown, 1);
}

TEST_F(WindowDisplayBuiltins, MonitorsAreFoundByOverlapThenByDistance)
{
    // Two side-by-side monitors, 1920 x 1080 each.
    const std::vector<double> list = {0, 0, 0, 0, 0, 0, 1920, 1080, 0, 0, 0, 0, 1920, 0, 3840, 1080};
    // Each monitor takes eight numbers in the list, the last four being its left, top, right and
    // bottom edges. The case at x 1800, 400 wide, has 120 columns on the first monitor and 280 on
    // the second, so it expects 1; at 1820, 200 wide, it is 100 each.
    const struct {
        double x, y, w, h;
        bool nearest;
        int32_t expected;
    } cases[] = {
        {100, 100, 200, 200, false, 0},   {1800, 100, 400, 200, false, 1},  // more of it on the second
        {1820, 100, 200, 200, false, 0},                                    // equal shares: the first
        {5000, 100, 200, 200, false, -1},                                   // on none
        {5000, 100, 200, 200, true, 1},                                     // the nearest
        {-900, 2000, 100, 100, true, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Monitor_FindForRect(c.x, c.y, c.w, c.h, 2, list, c.nearest), c.expected);
    // The count decides, not the length of the list: with 0 monitors even the nearest search finds
    // none.
    EXPECT_EQ(Monitor_FindForRect(0, 0, 10, 10, 0, list, true), -1);
}

}  // namespace
