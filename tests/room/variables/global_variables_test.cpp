/*
 * Checks the built-in variables that belong to no instance by reading and writing them by name
 * through the row table. Each test starts from a freshly filled table and reset run values, and a
 * name is turned into its id on every access, so fixed ids matter only to the test that lists
 * them. Results are unpacked to a number or text for comparison, and error messages are gathered
 * by making errors throw for the length of one call. Some tests also set runner globals directly,
 * such as the current arguments and the current room.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gfx/gr_view.h"
#include "runner/room/room.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script.h"
#include "runner/shell/tick.h"
#include "tests/support/runner_fixture.h"

namespace global_variables_test {

class GlobalVariables : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        BuiltinVar_Clear();
        // Ids follow the order of registration, so the instance rows must go in first: they take 0
        // to 89, which makes argument_relative 90.
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
        GlobalVariables_ResetRunValues();
    }

    void TearDown() override
    {
        // A test may have pointed this at a room in its own body, which is gone by now, so the
        // pointer is only cleared here and must not be followed.
        g_RunRoom = nullptr;
        GlobalVariables_ResetRunValues();
        BuiltinVar_Clear();
    }

    // A name that is not found records a failure that prints it, but the test carries on with the
    // negative id.
    static int32_t Id(const char* name)
    {
        const int32_t id = BuiltinVar_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }

    static qwl::Value Get(const char* name, int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        qwl::Value out;
        BuiltinVar_Get(nullptr, Id(name), index, out.get());
        return out;
    }

    static bool Set(const char* name, qwl::Value value, int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        return BuiltinVar_Set(nullptr, Id(name), index, value.get());
    }

    // Any other kind becomes NaN, which equals nothing, so a comparison with an expected number
    // fails instead of reading the wrong member of the value.
    static double Real(const qwl::Value& value)
    {
        return RValue_Kind(value.get()) == VALUE_REAL ? value.get()->real : std::nan("");
    }

    static std::string Text(const qwl::Value& value) { return RValue_GetStringOrEmpty(value.get()); }

    // Runs the call with errors turned into exceptions and returns the message, or an empty string
    // if nothing was thrown. The switch is on only for this call.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The exception carries a value that the catcher has to release; the message has been
            // taken out of it first.
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }
};

TEST_F(GlobalVariables, RowsFollowTheInstanceRowsInTheirOrder)
{
    const struct {
        const char* name;
        int32_t id;
    } rows[] = {
        {"argument_relative", 90},
        {"argument", 91},
        {"argument15", 107},
        {"argument_count", 108},
        {"room", 115},
        {"instance_id", 132},
        {"background_colour", 140},
        {"view_camera", 175},
        {"fps", 191},
        {"error_last", 206},
        {"audio_bus_main", 209},
        {"os_type", 210},
        {"rollback_current_frame", 216},
        {"wallpaper_subscription_data", 223},
    };
    for (const auto& row : rows) EXPECT_EQ(BuiltinVar_Find(row.name), row.id) << row.name;
    EXPECT_FALSE(BuiltinVar_Row(Id("fps"))->writable);
    EXPECT_TRUE(BuiltinVar_Row(Id("keyboard_string"))->writable);
}

TEST_F(GlobalVariables, ArgumentsAreReadAndWrittenOnlyWithinThoseGiven)
{
    // Storing at index 1 makes this value an array, so the first argument is an array and the
    // second a string.
    qwl::Value pair;
    qwl::StoreElement(pair.get(), 1, qwl::Value(5.0));
    RValue arguments[2];
    RValue_CopyConstruct(&arguments[0], pair.get());
    RValue_InitString(&arguments[1], "x");
    g_pCurrentArguments = arguments;
    g_CurrentArgumentCount = 2;

    EXPECT_EQ(Real(Get("argument_count")), 2.0);
    EXPECT_EQ(Text(Get("argument", 1)), "x");
    EXPECT_EQ(Text(Get("argument1")), "x");
    // argument0 with an index reads an element of the first argument.
    EXPECT_EQ(Real(Get("argument0", 1)), 5.0);
    // A numbered name past the given arguments reads as undefined, while the indexed form below
    // raises an error for the same position. Writes raise it in both forms.
    EXPECT_EQ(RValue_Kind(Get("argument2").get()), VALUE_UNDEFINED);

    const std::string illegal = "illegal access of argument, argument is not provided to script";
    EXPECT_EQ(ErrorOf([] { Get("argument", 2); }), illegal);
    EXPECT_EQ(ErrorOf([] { Set("argument", qwl::Value(1.0), 5); }), illegal);
    EXPECT_EQ(ErrorOf([] { Set("argument3", qwl::Value(1.0)); }), illegal);

    // The write goes straight into the caller's argument array and replaces the string that was
    // there.
    EXPECT_TRUE(Set("argument", qwl::Value(7.0), 1));
    EXPECT_EQ(arguments[1].real, 7.0);
    // With an index, the write changes element 0 of the array held by the first argument, not the
    // argument itself.
    EXPECT_TRUE(Set("argument0", qwl::Value(9.0), 0));
    EXPECT_EQ(Real(Get("argument0", 0)), 9.0);
    // These are plain RValues filled by hand, so their contents have to be released by hand too.
    for (RValue& argument : arguments) RValue_Release(&argument);
}

TEST_F(GlobalVariables, RoomRowsWorkWithoutARoomAndTheSpeedTestRoundsTheNumber)
{
    // With no current room the counts and sizes read as -1, and a write to the width reports
    // success without a room to change.
    EXPECT_EQ(Real(Get("instance_count")), -1.0);
    EXPECT_EQ(Real(Get("room_width")), -1.0);
    EXPECT_EQ(Text(Get("room_caption")), "");
    EXPECT_TRUE(Set("room_width", qwl::Value(50.0)));
    EXPECT_EQ(Real(Get("instance_id", 0)), -4.0);
    EXPECT_EQ(RValue_RefType(Get("room").get()), REFTYPE_ROOM);

    // The test is made on the rounded number: 0.4 rounds to 0 and is refused, while 0.6 rounds to
    // 1 and passes. The number kept is the unrounded 0.6.
    EXPECT_EQ(ErrorOf([] { Set("room_speed", qwl::Value(0.4)); }), "Trying to set the room speed to a value <= 0.");
    // NaN and infinity round to no integer: refused, the clock keeps its rate.
    for (const double bad : {std::nan(""), HUGE_VAL})
        EXPECT_EQ(ErrorOf([bad] { Set("room_speed", qwl::Value(bad)); }), "Trying to set the room speed to a value <= 0.");
    EXPECT_TRUE(Set("room_speed", qwl::Value(0.6)));
    EXPECT_DOUBLE_EQ(Real(Get("room_speed")), 0.6);
    // The rate was set without a room and could outlast this test, so a usual one is put back.
    Set("room_speed", qwl::Value(60.0));

    // A view's area written, room or not, marks the graphics layer's view changed.
    g_View.frustumStale = false;
    EXPECT_TRUE(Set("view_xview", qwl::Value(5.0)));
    EXPECT_TRUE(g_View.frustumStale);

    // Writes to the transition kind are logged and leave it 0.
    EXPECT_TRUE(Set("transition_kind", qwl::Value(3.0)));
    EXPECT_EQ(Real(Get("transition_kind")), 0.0);

    CRoom room;
    g_RunRoom = &room;
    EXPECT_TRUE(Set("room_width", qwl::Value(640.0)));
    EXPECT_EQ(room.m_width, 640);
    // An empty room counts 0 instances, unlike the -1 given without a room.
    EXPECT_EQ(Real(Get("instance_count")), 0.0);
    // Indexes 8 and above, and no index, choose the first background.
    EXPECT_TRUE(Set("background_x", qwl::Value(12.5), 0));
    EXPECT_EQ(Real(Get("background_x", 9)), 12.5);
    EXPECT_EQ(Real(Get("background_x")), 12.5);
    EXPECT_TRUE(Set("room_caption", qwl::Value("Level")));
    EXPECT_EQ(Text(Get("room_caption")), "Level");
    Set("room_caption", qwl::Value(""));
    Set("background_x", qwl::Value(0.0), 0);
}

TEST_F(GlobalVariables, TimeEventsErrorsAndConstantsReadAsTheyStand)
{
    // Whole milliseconds from the same clock, taken just before the read. The upper bound leaves a
    // second of slack for a slow machine.
    const double before = static_cast<double>(Timing_GetTimeUS() / 1000);
    const double now = Real(Get("current_time"));
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 1000.0);
    EXPECT_GE(Real(Get("current_year")), 2024.0);
    // Months count from 1; a month counted from 0 would fail this in January.
    const double month = Real(Get("current_month"));
    EXPECT_TRUE(month >= 1.0 && month <= 12.0);
    // fps is the frame count of the last whole second, which the tick keeps.
    g_RealFrameRate = 58;
    EXPECT_EQ(Real(Get("fps")), 58.0);
    g_RealFrameRate = 0;
    // This name is found among the instance rows, which is another reason SetUp registers them.
    EXPECT_EQ(RValue_Kind(Get("delta_time").get()), VALUE_REAL);

    // The row holds a switch: 0.7 reads back as 1 and 0.3 as 0, not as the numbers written.
    EXPECT_TRUE(Set("error_occurred", qwl::Value(0.7)));
    EXPECT_EQ(Real(Get("error_occurred")), 1.0);
    Set("error_occurred", qwl::Value(0.3));
    EXPECT_EQ(Real(Get("error_occurred")), 0.0);
    Set("error_last", qwl::Value("boom"));
    EXPECT_EQ(Text(Get("error_last")), "boom");
    Set("error_last", qwl::Value(5.0));
    EXPECT_EQ(Text(Get("error_last")), "");

    EXPECT_TRUE(std::isnan(Real(Get("NaN"))));
    EXPECT_TRUE(std::isinf(Real(Get("infinity"))));
    EXPECT_EQ(RValue_Kind(Get("undefined").get()), VALUE_UNDEFINED);
    const qwl::Value invalid = Get("pointer_invalid");
    EXPECT_EQ(RValue_Kind(invalid.get()), VALUE_PTR);
    // The invalid pointer is -1, all bits set, and so differs from a null pointer.
    EXPECT_EQ(invalid.get()->v64, -1);
    EXPECT_EQ(RValue_Kind(Get("font_texture_page_size").get()), VALUE_INT64);
}

TEST_F(GlobalVariables, TextRowsKeepStringsOnlyAndTheLastCharacterIsAWholeCharacter)
{
    Set("caption_score", qwl::Value("Points"));
    EXPECT_EQ(Text(Get("caption_score")), "Points");
    Set("caption_score", qwl::Value(5.0));
    EXPECT_EQ(Text(Get("caption_score")), "");

    // Five bytes of UTF-8 making three characters, the last of them two bytes long. Keeping just
    // the final byte would leave a broken character.
    Set("keyboard_lastchar", qwl::Value("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(Text(Get("keyboard_lastchar")), "\xC3\xA9");
    // A number leaves the last character as it was, whereas it empties the caption above and the
    // typed string below.
    Set("keyboard_lastchar", qwl::Value(65.0));
    EXPECT_EQ(Text(Get("keyboard_lastchar")), "\xC3\xA9");
    Set("keyboard_lastchar", qwl::Value(""));
    EXPECT_EQ(Text(Get("keyboard_lastchar")), "");

    // Of 1100 bytes the first 1024 are kept.
    Set("keyboard_string", qwl::Value(std::string(1100, 'k').c_str()));
    EXPECT_EQ(Text(Get("keyboard_string")).size(), 1024u);
    Set("keyboard_string", qwl::Value(1.0));
    EXPECT_EQ(Text(Get("keyboard_string")), "");
}

TEST_F(GlobalVariables, TheWorkingDirectoryIsTheGameFilesFolderWithASeparator)
{
    // Either kind of slash ends the folder, and the one found is kept. With no folder before the
    // file name, or only a leading slash, the result is a single backslash.
    const struct {
        const char* gameFile;
        const char* expected;
    } cases[] = {
        {"C:\\games\\game.win", "C:\\games\\"},
        {"/home/player/game.win", "/home/player/"},
        {"game.win", "\\"},
        {"/game.win", "\\"},
    };
    for (const auto& c : cases) {
        WorkingDirectory_SetFromGameFile(c.gameFile);
        EXPECT_EQ(Text(Get("working_directory")), c.expected) << c.gameFile;
    }
    WorkingDirectory_SetFromGameFile("");
}

}  // namespace global_variables_test
