/*
 * Checks the table of built-in functions through its public lookups and calls: the order of the
 * registered groups, the argument counts rows declare, what an open row does when called, and the
 * fixed answers of platform rows. Each test starts from a freshly registered table, and some then
 * add rows of their own. The tests turn a name into an index first, and that index drives the
 * later query or call. Failed lookups become sentinel numbers, so a missing row shows up as a
 * wrong value in an expectation.
 */
#include <gtest/gtest.h>

#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "tests/support/runner_fixture.h"

namespace {

// Holds no state of its own: the built-in table is global, so rows a test adds last until the
// table is next freed.
class FunctionLists : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Empties the table before registering, so the indexes and row counts the tests compare
        // come from one registration only.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override { Builtin_FreeTable(); }

    // Gives -1 for a name that is not found, whatever the lookup may have left in id.
    static int32_t Index(const char* name)
    {
        int32_t id = -1;
        return Builtin_Find(name, &id) ? id : -1;
    }

    static int32_t DeclaredCount(const char* name)
    {
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        // -1 is a count a row can really declare, as script_execute does, so the starting value
        // has to be a different one: -99 left in place means nothing was written.
        int32_t count = -99;
        Builtin_GetInfo(Index(name), &found, &routine, &count);
        return count;
    }

    // Calls the built-in with no instances and no arguments, so it suits only rows that read
    // neither. A result that is not a real becomes -999, which cannot be mistaken for the expected
    // -1 or 0.
    static double Answer(const char* name)
    {
        RValue result;
        RValue_InitUndefined(&result);
        Builtin_Call(nullptr, nullptr, &result, 0, Index(name), nullptr);
        return RValue_Kind(&result) == VALUE_REAL ? result.real : -999.0;
    }
};

TEST_F(FunctionLists, GroupsRegisterInTheirOrderAndLeaveOpenRowsOut)
{
    // Groups in order: game, maths, resource, miscellaneous, data structures, Orva.
    const char* inOrder[] = {"move_random",
                             "collision_point",
                             "instance_find",
                             "is_bool",
                             "script_exists",
                             "object_exists",
                             "show_debug_message",
                             "clipboard_get_text",
                             "ds_list_create",
                             "qwl_release_mode",
                             "ps4_share_screenshot_enable",
                             "push_local_notification",
                             "@@NewQWLObject@@"};
    // Compares neighbours only, which is enough to prove the whole order. A later name that is
    // missing yields -1, which is not above the index before it, so it fails here too.
    for (size_t i = 1; i < std::size(inOrder); ++i)
        EXPECT_LT(Index(inOrder[i - 1]), Index(inOrder[i])) << inOrder[i - 1] << " before " << inOrder[i];

    // Rows whose areas are not built are not in the table yet.
    const BuiltinRow open[] = {{"unbuilt_example_get"}, {"unbuilt_example_set"}};
    Builtin_RegisterRows(open);
    for (const BuiltinRow& row : open) EXPECT_EQ(Index(row.name), -1) << row.name;
    // A built row is still found after the open ones were registered, so the -1 answers above are
    // not just a table that finds nothing.
    EXPECT_GE(Index("instance_create_layer"), 0);

    EXPECT_EQ(DeclaredCount("script_execute"), -1);
    EXPECT_EQ(DeclaredCount("script_exists"), 1);
    EXPECT_EQ(DeclaredCount("instance_position_list"), 4);
    EXPECT_EQ(DeclaredCount("collision_rectangle_list"), 9);
}

// A game sees a built-in's declared count as the length of its method value.
TEST_F(FunctionLists, AMethodOfABuiltInIsAsLongAsItsRowDeclares)
{
    const struct {
        const char* name;
        double length;
    } cases[] = {{"display_set_gui_maximise", 2},
                 {"display_set_gui_maximize", 2},
                 {"instance_position_list", 4},
                 {"script_execute", -1}};
    for (const auto& c : cases) {
        RValue arguments[2];
        RValue_InitUndefined(&arguments[0]);
        // The function is passed as its table index in a real, with undefined as the first
        // argument.
        RValue_InitReal(&arguments[1], Index(c.name));
        RValue method;
        RValue_InitUndefined(&method);
        RValue* pointers[] = {&arguments[0], &arguments[1]};
        Builtin_Call(nullptr, nullptr, &method, 2, Index("method"), pointers);
        // Stops the test on any other kind, because method.obj is read next and is meaningful only
        // for an object.
        ASSERT_EQ(RValue_Kind(&method), VALUE_OBJECT) << c.name;
        const RValue* length = OVObjectBase_FindMember(method.obj, "length");
        ASSERT_NE(length, nullptr) << c.name;
        EXPECT_EQ(RValue_ToReal(length), c.length) << c.name;
        RValue_Release(&method);
    }
}

// Game code calls an open row through its link row, which found no
// built-in: the call reports that the function is not built and answers
// undefined, whatever the result held.
TEST_F(FunctionLists, AnUnbuiltBuiltinReportsThatItIsNotBuiltAndAnswersUndefined)
{
    // Every group's row is built now: an open row of the test's own stands in.
    const BuiltinRow openRows[] = {{"unbuilt_example_get"}, {"unbuilt_example_set"}};
    Builtin_RegisterRows(openRows);
    for (const char* open : {"unbuilt_example_get", "unbuilt_example_set"}) {
        // The link row starts at -1 and the failed lookup is given its id to fill, so the call
        // below goes through a row that was tried and not resolved.
        OVCVarRow row{open, -1};
        EXPECT_FALSE(Builtin_Find(open, &row.id)) << open;
        EXPECT_TRUE(Builtin_IsOpen(open)) << open;
        RValue argument;
        RValue_InitString(&argument, "save.dat");
        RValue* arguments[] = {&argument};
        RValue result;
        // Starts as a real, so finding undefined afterwards proves the call overwrote it.
        RValue_InitReal(&result, 1.0);
        // Makes the reported error arrive as a C++ exception that can be caught here. If nothing
        // is thrown, message stays empty and the comparison below fails.
        g_ErrorsThrow = true;
        std::string message;
        try {
            Builtin_CallRow(nullptr, nullptr, &result, 1, &row, arguments);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The caught exception's value is released by hand once its message has been copied
            // out.
            RValue_Release(&exception.value);
        }
        // The flag is global, so it is put back on both paths, thrown or not.
        g_ErrorsThrow = false;
        EXPECT_EQ(message, std::string(open) + " is not built yet");
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << open;
        RValue_Release(&argument);
    }
    // A name no list knows is still missing, not open.
    EXPECT_FALSE(Builtin_IsOpen("no_such_function"));
}

TEST_F(FunctionLists, PlatformRowsOfOtherPlatformsAnswerTheirFixedValue)
{
    EXPECT_EQ(Answer("xboxone_get_user_count"), -1.0);
    EXPECT_EQ(Answer("switch_mask_profanity"), -1.0);
    EXPECT_EQ(Answer("achievement_login"), 0.0);
    EXPECT_EQ(Answer("zrc_file_sync"), 0.0);

    // A row listed twice keeps both rows; lookups reach the first.
    int32_t rows = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < Builtin_Count(); ++i)
        if (std::string(Builtin_Row(i)->name) == "psn_account_id_for_pad") {
            // Only the first match sets first, while every match counts: matches at 10 and 20
            // would leave first at 10 and rows at 2.
            if (rows++ == 0) first = i;
        }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Index("psn_account_id_for_pad"), first);
}

}  // namespace
