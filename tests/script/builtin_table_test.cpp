/*
 * Checks the table of built-in functions: rows are added in order of registration, found by name,
 * read by index, replaced and freed together. Every test starts and ends with an empty table, so
 * the first registered row has index 0 and the expected ids can be written out. Further tests
 * cover the hook that is asked before the table and the scope object that tracks the running
 * built-in.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace builtin_table_test {

// This routine and the next are told apart by address, which shows which one a row holds.
void First(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, 1); }
void Second(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, 2); }

class BuiltinTable : public test_support::RunnerTest {
protected:
    void SetUp() override { Builtin_FreeTable(); }
    void TearDown() override { Builtin_FreeTable(); }
};

TEST_F(BuiltinTable, RowsAreFoundByNameAndIndex)
{
    Builtin_Register("alpha", First, 2);
    Builtin_Register("beta", Second, -1);
    Builtin_Register("alpha", Second, 0);  // the registry holds such duplicates

    int32_t id = 99;
    ASSERT_TRUE(Builtin_Find("beta", &id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(Builtin_Find("alpha", &id));
    EXPECT_EQ(id, 0);  // the first row wins
    EXPECT_FALSE(Builtin_Find("Alpha", &id));
    EXPECT_EQ(id, -1);
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        // Neither a row's index nor -1, so the -1 checked below must have been written by the
        // failed search.
        id = 7;
        EXPECT_FALSE(Builtin_Find(name, &id));
        EXPECT_EQ(id, -1);
    }

    const char* name = "untouched";
    BuiltinRoutine routine = nullptr;
    int32_t argc = 42;
    Builtin_GetInfo(1, &name, &routine, &argc);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(routine, Second);
    EXPECT_EQ(argc, -1);
    // The nearest indexes outside rows 0 to 2; for these the outputs are left as they were.
    for (int32_t outside : {-1, 3}) {
        name = "untouched";
        Builtin_GetInfo(outside, &name, &routine, &argc);
        EXPECT_STREQ(name, "untouched");
    }

    // Replacing by name changes the first matching row and returns its index. Row 2, also named
    // "alpha", was registered with Second already.
    EXPECT_EQ(Builtin_Replace("alpha", Second), 0);
    EXPECT_EQ(Builtin_Row(0)->routine, Second);
    EXPECT_EQ(Builtin_Row(2)->routine, Second);
    EXPECT_EQ(Builtin_Replace("gamma", First), -1);
}

// The start-up's hook answers for the extension packages: their functions
// come before built-ins of the same name; without the hook there are none.
TEST_F(BuiltinTable, ExtensionFunctionsComeFromTheLookupHookBeforeBuiltins)
{
    Builtin_Register("shared", First, 0);
    Builtin_Register("plain", Second, 0);
    // The hooks are global, so they are saved here and put back at the end for later tests.
    const CallableLookupHooks saved = g_CallableLookupHooks;
    g_CallableLookupHooks.extensionFunction = [](const char* name) {
        // The hook's -1 sends the search on to the table. Its 3 is returned with
        // CALLABLE_EXTENSION_BASE added, which sets it apart from a row index.
        return std::string_view(name) == "shared" ? 3 : -1;
    };
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Find("shared", &id));
    EXPECT_EQ(id, CALLABLE_EXTENSION_BASE + 3);
    ASSERT_TRUE(Builtin_Find("plain", &id));
    EXPECT_EQ(id, 1);

    g_CallableLookupHooks = CallableLookupHooks{};
    ASSERT_TRUE(Builtin_Find("shared", &id));
    EXPECT_EQ(id, 0);
    g_CallableLookupHooks = saved;
}

TEST_F(BuiltinTable, GrowsInSteps)
{
    // Static storage keeps the name pointers valid for as long as the table has rows. The longest
    // name, "f500", needs five of the eight bytes.
    static char names[1001][8];
    for (int i = 0; i < 501; ++i) {
        snprintf(names[i], sizeof names[i], "f%d", i);
        Builtin_Register(names[i], First, 0);
    }
    EXPECT_EQ(Builtin_Count(), 501);
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Find("f500", &id));
    // Finding both the last and the first of the 501 rows shows that growing kept the earlier rows
    // and their indexes.
    EXPECT_EQ(id, 500);
    ASSERT_TRUE(Builtin_Find("f0", &id));
    EXPECT_EQ(id, 0);
    Builtin_FreeTable();
    EXPECT_FALSE(Builtin_Find("f0", &id));
}

TEST_F(BuiltinTable, CurrentNameFollowsTheInnermostBuiltin)
{
    Builtin_Register("outer", First, 0);
    Builtin_Register("inner", Second, 0);
    EXPECT_STREQ(Builtin_CurrentName(g_pCurrentBuiltin), "Unknown Function");
    {
        // Each scope puts back the row it found on entry: leaving the inner one gives "outer"
        // again, and leaving this one gives null.
        CurrentBuiltinScope outer(Builtin_Row(0));
        {
            CurrentBuiltinScope inner(Builtin_Row(1));
            EXPECT_STREQ(Builtin_CurrentName(g_pCurrentBuiltin), "inner");
        }
        EXPECT_STREQ(Builtin_CurrentName(g_pCurrentBuiltin), "outer");
    }
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

}  // namespace builtin_table_test
