// Variable ids and their names: link-time resolution, the built-in variable
// table, and lookups that must compare texts, not hashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/message_box_null.h"
#include "runner/core/error/error.h"
#include "runner/core/hashing.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/link_record.h"
#include "tests/support/runner_fixture.h"

namespace variable_names_test {

// AssignReal releases what out held before, so out needs a valid value when this getter is called.
bool GetSeven(CInstance*, int32_t, RValue* out)
{
    RValue_AssignReal(out, 7.0);
    return true;
}

// Accepts a write and ignores it. Passing a setter is what makes a row writable in these tests.
bool SetAnything(CInstance*, int32_t, RValue*) { return true; }

// The name tables and the built-in table are global, so they are emptied before and after each
// test.
class VariableNames : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        BuiltinVar_Clear();
        Variable_FreeTables();
    }
    void TearDown() override
    {
        BuiltinVar_Clear();
        Variable_FreeTables();
        // Some tests end with this switch on, which would change the name lookups of the tests
        // after them.
        g_VariableNamesFromInstanceTable = false;
    }
};

// The load step's two passes over the compiled game's variable rows.
void Link(OVCVarRow* rows, int32_t rowCount, int32_t firstCount, int32_t instanceCount)
{
    // Must come first, since the loop below resolves into and appends to the tables set up here.
    Variable_InitNameTables(firstCount, instanceCount);
    for (int32_t i = 0; i < firstCount; ++i) {
        // Resolving has to precede appending. A name already in the local-name table resolves to
        // its place there, so appended first, "score" would get 0 instead of 100000.
        rows[i].id = Variable_ResolveName(rows[i].name);
        Variable_AppendLocalName(rows[i].name);
    }
    Variable_InitGlobalNames(instanceCount);
    for (int32_t i = 0; i < rowCount; ++i) {
        // Rows that got a named id in the first pass keep it and are recorded under it. The
        // others, a built-in's row number or a -1, are looked up among the globals, which gives a
        // built-in its row again and a new name the next id.
        if (rows[i].id >= VARIABLE_ID_NAMED_BASE)
            Variable_RecordNamedVariable(rows[i].name, rows[i].id);
        else
            rows[i].id = Variable_GlobalIdByName(rows[i].name);
    }
}

TEST_F(VariableNames, TheLinkGivesTheGamesOwnNames100000AndUp)
{
    // The first row added to an empty table has id 0.
    BuiltinVar_Add("room", GetSeven, nullptr);
    // An id of -1 marks a row not resolved yet.
    OVCVarRow rows[] = {{"score", -1}, {"room", -1}, {"lives", -1}, {"late", -1}};
    EXPECT_FALSE(g_ErrorsThrow);
    // Four rows, of which the first three go through the first pass. They add two instance names,
    // because "room" is a built-in.
    Link(rows, 4, 3, 2);
    EXPECT_TRUE(g_ErrorsThrow) << "the game counts as loaded once the name tables exist";

    EXPECT_EQ(rows[0].id, 100000);
    EXPECT_EQ(rows[1].id, 0) << "a built-in variable's name gives its row";
    EXPECT_EQ(rows[2].id, 100001);
    EXPECT_EQ(rows[3].id, 100002) << "a row left for the second pass becomes a global";

    EXPECT_EQ(Variable_LookupInstanceId("lives"), 100001);
    // "late" was added to the global names alone.
    EXPECT_EQ(Variable_LookupInstanceId("late"), -1);
    EXPECT_STREQ(Variable_GlobalName(100001), "lives");
    EXPECT_STREQ(Variable_InstanceName(100000), "score");
    // The switch picks the table that answers for named ids: 100002 is unknown among the instance
    // names but is "late" among the globals.
    g_VariableNamesFromInstanceTable = true;
    EXPECT_STREQ(Variable_NameById(nullptr, 100001), "lives");
    EXPECT_STREQ(Variable_NameById(nullptr, 100002), "<unknown variable>");
    g_VariableNamesFromInstanceTable = false;
    EXPECT_STREQ(Variable_NameById(nullptr, 100002), "late");
    EXPECT_STREQ(Variable_NameById(nullptr, 0), "room");

    // Names of the link's first rows sit in the local-name table and resolve to their place there.
    EXPECT_EQ(Variable_LocalNameCount(), 3);
    // The local names are score, room and lives at 0, 1 and 2, so "lives" now gives 2 although its
    // variable id is 100001.
    EXPECT_EQ(Variable_ResolveName("lives"), 2);
    // Instance names and globals number separately: 100002 is the next free instance id even
    // though the global "late" has it too.
    EXPECT_EQ(Variable_ResolveName("fresh"), 100002);

    Variable_FreeTables();
    EXPECT_FALSE(g_ErrorsThrow);
}

TEST_F(VariableNames, ResolvingIsStableAndOnlyTheEmptyTextHasNoId)
{
    BuiltinVar_Add("x", GetSeven, SetAnything);
    // An instance count of 1 is no limit, as five names are added below.
    Variable_InitNameTables(0, 1);
    std::vector<int32_t> ids;
    for (const char* name : {"a", "b", "c", "d", "e"}) ids.push_back(Variable_ResolveName(name));
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004}));
    EXPECT_EQ(Variable_ResolveName("c"), 100002);
    EXPECT_EQ(Variable_InstanceIdByName(nullptr, "d"), 100003);
    EXPECT_EQ(Variable_ResolveName("x"), 0);
    EXPECT_EQ(Variable_ResolveName(""), -1);
    EXPECT_EQ(Variable_GlobalIdByName(""), -1);
    EXPECT_EQ(Variable_GlobalIdByName("x"), 0);
    // Whichever call adds the name, the other must find it and give the same id.
    EXPECT_EQ(Variable_GlobalIdByName("g"), Variable_GlobalIdByName("g"));

    EXPECT_EQ(Variable_FindInstanceId(nullptr, "never"), -1);
    // Just a to e count here: "x" is a built-in, the empty text gets no id and "g" went to the
    // globals.
    EXPECT_EQ(Variable_InstanceNameCount(), 5) << "a lookup never adds";

    g_VariableNamesFromInstanceTable = true;
    EXPECT_STREQ(Variable_NameById(nullptr, 100004), "e");
    // Ids from 100000 up are reported as unknown variables; lower ones, negative ids included, as
    // unknown built-ins.
    EXPECT_STREQ(Variable_NameById(nullptr, 100005), "<unknown variable>");
    EXPECT_STREQ(Variable_NameById(nullptr, 500), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_NameById(nullptr, -5), "<unknown built-in variable>");
}

TEST_F(VariableNames, TwoNamesWithOneHashNeverMix)
{
    // The pair is useful only while both texts share a hash, so the test stops here if the hashing
    // ever changes.
    ASSERT_EQ(Hash_CString("var_120"), Hash_CString("var_22307"));

    BuiltinVar_Add("var_120", GetSeven, nullptr);
    BuiltinVar_Add("var_22307", GetSeven, nullptr);
    EXPECT_EQ(BuiltinVar_Find("var_120"), 0);
    EXPECT_EQ(BuiltinVar_Find("var_22307"), 1);
    // With the rows still in place, both names would resolve to the built-in ids 0 and 1 instead
    // of new ones.
    BuiltinVar_Clear();

    Variable_InitNameTables(0, 4);
    const int32_t first = Variable_ResolveName("var_120");
    const int32_t second = Variable_ResolveName("var_22307");
    EXPECT_NE(first, second);
    EXPECT_EQ(Variable_LookupInstanceId("var_120"), first);
    EXPECT_EQ(Variable_LookupInstanceId("var_22307"), second);
    EXPECT_STREQ(Variable_InstanceName(second), "var_22307");
}

TEST_F(VariableNames, TheBuiltinTableHoldsFiveHundredRows)
{
    // The table is handed pointers into these strings, so they stay alive until the test ends.
    std::vector<std::string> names;
    for (int32_t i = 0; i < BUILTIN_VARIABLE_CAPACITY; ++i) names.push_back("row" + std::to_string(i));
    for (const std::string& name : names)
        BuiltinVar_Add(name.c_str(), GetSeven, name == "row1" ? SetAnything : nullptr);
    {
        // Catches the message box, so that the text can be checked without anything being shown.
        // The row beyond the capacity is reported and dropped.
        NullMessageBoxScope box;
        BuiltinVar_Add("one_too_many", GetSeven, nullptr);
        ASSERT_EQ(box.form.shown.size(), 1u);
        EXPECT_EQ(box.form.shown[0].text, "INTERNAL ERROR: Adding too many variables");
    }
    EXPECT_EQ(BuiltinVar_Count(), 500);
    EXPECT_EQ(BuiltinVar_Find("one_too_many"), -1);
    EXPECT_STREQ(BuiltinVar_Name(499), "row499");
    EXPECT_STREQ(BuiltinVar_Name(500), "<unknown built-in variable>");

    RValue out;
    // Gives the getter a valid value to overwrite.
    RValue_InitReal(&out, 1.0);
    EXPECT_TRUE(BuiltinVar_Get(nullptr, 3, ARRAY_INDEX_NO_INDEX, &out));
    EXPECT_EQ(out.real, 7);
    // Row 500 is one past the last. The failed read does not leave the earlier 7 in out but marks
    // it unset.
    EXPECT_FALSE(BuiltinVar_Get(nullptr, 500, ARRAY_INDEX_NO_INDEX, &out));
    EXPECT_EQ(RValue_Kind(&out), VALUE_UNSET);
    // Row 1 is the one row added with a setter; row 2 has none and -1 is outside the table.
    EXPECT_TRUE(BuiltinVar_Set(nullptr, 1, ARRAY_INDEX_NO_INDEX, &out));
    EXPECT_FALSE(BuiltinVar_Set(nullptr, 2, ARRAY_INDEX_NO_INDEX, &out)) << "read-only";
    EXPECT_FALSE(BuiltinVar_Set(nullptr, -1, ARRAY_INDEX_NO_INDEX, &out));

    BuiltinVar_Clear();
    EXPECT_EQ(BuiltinVar_Count(), 0);
    EXPECT_EQ(BuiltinVar_Find("row0"), -1);

    // A second row of a name already taken is reachable by id only.
    BuiltinVar_Add("twice", GetSeven, nullptr);
    BuiltinVar_Add("twice", GetSeven, SetAnything);
    EXPECT_EQ(BuiltinVar_Find("twice"), 0);

    BuiltinVar_RegisterOSVariables();
    const int32_t osType = BuiltinVar_Find("os_type");
    // The two "twice" rows hold ids 0 and 1, so the first system variable gets 2. A wrong id stops
    // the test before its row is dereferenced below.
    ASSERT_EQ(osType, 2);
    EXPECT_EQ(BuiltinVar_Find("browser_height"), 7);
    EXPECT_FALSE(BuiltinVar_Row(osType)->writable);
}

TEST_F(VariableNames, TheDebuggerFindsNamesByScope)
{
    BuiltinVar_Add("x", GetSeven, nullptr);
    Variable_InitNameTables(0, 2);
    const int32_t hp = Variable_ResolveName("hp");
    // The mask is compared as a whole, not bit by bit: 1 and 2 both find "hp", yet 3, which has
    // both bits, does not.
    for (int32_t mask : {0, 1, 2, 4}) EXPECT_EQ(Variable_FindIdForDebugger("hp", mask), hp) << mask;
    for (int32_t mask : {3, 8, -1}) EXPECT_EQ(Variable_FindIdForDebugger("hp", mask), -1) << mask;
    // Built-ins answer to 3, where named variables do not.
    for (int32_t mask : {0, 3}) EXPECT_EQ(Variable_FindIdForDebugger("x", mask), 0) << mask;
    EXPECT_EQ(Variable_FindIdForDebugger("absent", 0), -1);
}

}  // namespace variable_names_test
