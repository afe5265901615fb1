// The maths group of the built-in registry (rows found by name and called through
// the table, at the indexes their order gives them) and its direct entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "runner/bindings/builtin_groups.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/maths/math_functions.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace math_functions_register_test {

using qwl::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Field and kind are set by hand so that the value is an int32 and not a real. The tests that
// check which kind survives depend on that difference.
Value Int32(int32_t integer)
{
    RValue raw{};
    raw.v32 = integer;
    raw.kind = VALUE_INT32;
    return Value(raw);
}

Value Array(std::initializer_list<Value> elements)
{
    // Starts undefined, and the first store turns it into an array. An empty list would therefore
    // leave it undefined.
    Value array;
    int32_t i = 0;
    // The stores run with the global object as their context, so the fixture's SetUp must have
    // made that object first.
    GCContextScope context(g_pGlobalObject);
    for (const Value& element : elements) qwl::StoreElement(array.get(), i++, element);
    return array;
}

// "real 2.5", "string 7", "bool 1", "int64 3", "undefined".
std::string Describe(const Value& value)
{
    // The kind is part of the text so that a real 7 and a string "7" cannot pass for each other.
    const RValue* raw = value.get();
    char number[32];
    switch (RValue_Kind(raw)) {
    // %g keeps six significant digits, which is enough for the short numbers used here.
    case VALUE_REAL: std::snprintf(number, sizeof number, "%g", raw->real); return std::string("real ") + number;
    case VALUE_STRING: return std::string("string ") + RValue_GetStringOrEmpty(raw);
    // A bool keeps its value in the real field, so it is read from there.
    case VALUE_BOOL: return raw->real != 0 ? "bool 1" : "bool 0";
    case VALUE_INT32: return "int32 " + std::to_string(raw->v32);
    case VALUE_INT64: return "int64 " + std::to_string(raw->v64);
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind " + std::to_string(RValue_Kind(raw));
    }
}

// The message of a report the action raises, "" when it raises none.
template <typename Action>
std::string ErrorOf(Action&& action)
{
    // Works only while g_ErrorsThrow is set, which the fixtures here do in SetUp. The message is
    // copied before the exception's value is released.
    try {
        action();
    } catch (OVQWLException& exception) {
        std::string message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
        return message;
    }
    return "";
}

class MathRegistration : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        // The table is emptied first so that rows from earlier registrations neither shift the
        // indexes nor answer to the same names.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
    }
    void TearDown() override { Builtin_FreeTable(); }

    // The call compiled code makes after finding the name at link time.
    static Value CallByName(const char* name, std::vector<Value> arguments)
    {
        int32_t index = -1;
        EXPECT_TRUE(Builtin_Find(name, &index)) << name;
        // The table's call takes an array of pointers to values. The vector of arguments keeps
        // ownership and must outlive the call.
        std::vector<RValue*> pointers;
        for (Value& argument : arguments) pointers.push_back(argument.get());
        Value result;
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), index, pointers.data());
        return result;
    }
};

TEST_F(MathRegistration, RowsTakeTheIndexesOfTheGroupsOrder)
{
    // The group's rows follow the game group's.
    ASSERT_EQ(BuiltinGroup_Math().size(), 178u);
    // Positions are checked relative to is_bool, the group's first row, so a longer or shorter
    // group ahead of it does not disturb the list.
    int32_t base = -1;
    ASSERT_TRUE(Builtin_Find("is_bool", &base));
    // The first and last row of each stretch: a row missing or doubled
    // anywhere before one of these moves it.
    const struct {
        int32_t index;
        const char* name;
        // A count of -1 stands for a varying number of arguments, as with max.
        int32_t declared;
    } rows[] = {
        {0, "is_bool", 1},
        {12, "method", 2},
        {15, "method_call", -1},
        {21, "is_instanceof", 2},
        {22, "array_length", 1},
        {43, "array_sort", 2},
        {69, "@@array_set_owner@@", 1},
        {70, "random", 1},
        {77, "randomise", 0},
        {78, "abs", 1},
        {109, "max", -1},
        {113, "clamp", 3},
        {118, "int64", 1},
        {120, "handle_parse", 1},
        {121, "string_format", 3},
        {125, "string_length", 1},
        {160, "string_foreach", -1},
        {161, "point_distance", 4},
        {165, "point_distance_3d", 6},
        {174, "angle_difference", 1},
        {175, "weak_ref_create", 1},
        {177, "weak_ref_any_alive", -1},
    };
    // If a row between 43 and 69 went missing, "@@array_set_owner@@" would sit at 68 and the check
    // at 69 would fail. The last index, 177, agrees with the size of 178.
    for (const auto& row : rows) {
        const BuiltinFunction* registered = Builtin_Row(base + row.index);
        ASSERT_NE(registered, nullptr) << row.index;
        EXPECT_STREQ(registered->name, row.name) << row.index;
        EXPECT_EQ(registered->argumentCount, row.declared) << row.name;
        // The name is looked up as well as the index, which catches a second row of the same name
        // if the lookup lands on that one.
        int32_t found = -1;
        EXPECT_TRUE(Builtin_Find(row.name, &found));
        EXPECT_EQ(found, base + row.index);
    }
}

TEST_F(MathRegistration, NamesThatShareARoutineSitSideBySide)
{
    // Each name listed is the first of a pair. The routine pointers of the two rows are compared,
    // so both spellings must run the same code; the second name appears only in the failure text.
    for (const char* first : {"array_length", "randomize", "dot_product_normalised", "dot_product_3d_normalised"}) {
        int32_t index = -1;
        ASSERT_TRUE(Builtin_Find(first, &index)) << first;
        const BuiltinFunction* next = Builtin_Row(index + 1);
        ASSERT_NE(next, nullptr) << first;
        EXPECT_EQ(next->routine, Builtin_Row(index)->routine) << first << " and " << next->name;
    }
}

TEST_F(MathRegistration, RowsOfEveryFamilyAnswerThroughTheTable)
{
    // Some rows need tracing. For max, "7" beats 3 and the later real 7 is not greater, so the
    // string stays. The text for string_length has 6 bytes but 5 characters, as the accented
    // letter takes two bytes. The normalised dot product is 2 * 5 / (2 * 5) = 1.
    const struct {
        const char* name;
        std::vector<Value> arguments;
        const char* expected;
    } cases[] = {
        {"is_string", {Value("x")}, "bool 1"},
        {"array_length", {Array({Value(1.0), Value(2.0)})}, "real 2"},
        {"array_length_1d", {Array({Value(1.0)})}, "real 1"},
        {"abs", {Value(-2.5)}, "real 2.5"},
        {"clamp", {Value(5.0), Value(0.0), Value(3.0)}, "real 3"},
        {"max", {Value(3.0), Value("7"), Value(7.0)}, "string 7"},
        {"int64", {Value(3.7)}, "int64 3"},
        {"string_length", {Value("h\xC3\xA9llo")}, "real 5"},
        {"string_upper", {Value("ab")}, "string AB"},
        {"dot_product_normalized", {Value(2.0), Value(0.0), Value(5.0), Value(0.0)}, "real 1"},
        {"weak_ref_alive", {Value(1.0)}, "undefined"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(CallByName(c.name, c.arguments)), c.expected) << c.name;

    // Reports name the row that runs.
    EXPECT_EQ(ErrorOf([] { CallByName("array_copy", {Value(1.0)}); }), "array_copy :: takes 5 arguments");
}

TEST(MathDirectEntries, PlainFunctionsOnDoubles)
{
    // With the bounds crossed the upper one wins: 5 is lifted to 10 and then cut to 0.
    EXPECT_EQ(Math_Clamp(5, 10, 0), 0);  // a low above high gives high
    EXPECT_EQ(Math_Clamp(5, 0, 10), 5);
    EXPECT_EQ(Math_Clamp(-1, 0, 10), 0);
    EXPECT_EQ(Math_Clamp(11, 0, 10), 10);
    EXPECT_TRUE(std::isnan(Math_Clamp(kNaN, 0, 10)));

    const struct {
        double x, sign;
    } signs[] = {{3, 1}, {-0.5, -1}, {0.0, 0}, {-0.0, 0}, {kNaN, -1}};
    for (const auto& s : signs) EXPECT_EQ(Math_Sign(s.x), s.sign) << s.x;
    // The table above cannot show this, because -0.0 == 0.0 holds in the comparison. Only the sign
    // bit tells the two apart.
    EXPECT_FALSE(std::signbit(Math_Sign(-0.0))) << "no negative zero";

    EXPECT_EQ(Math_Abs(-2.5), 2.5);
    EXPECT_EQ(Math_Cos(0), 1);
    EXPECT_EQ(Math_DegToRad(180), 3.141592653589793);
    // The comparison is exact, so a conversion whose last bit differed from this quotient would
    // fail.
    EXPECT_EQ(Math_DegToRad(1), 3.141592653589793 / 180);
}

// Calls RValue_MaxOf directly and not through the table, so no built-in row is running during
// these tests.
class MathMaxOf : public test_support::RunnerTest {
protected:
    void SetUp() override { g_ErrorsThrow = true; }

    static Value MaxOf(std::vector<Value> values)
    {
        std::vector<RValue*> pointers;
        for (Value& value : values) pointers.push_back(value.get());
        // The result slot starts out owning a string, so the tests also cover overwriting a value
        // that has content.
        Value out("previous content, released");
        RValue_MaxOf(out.get(), static_cast<int32_t>(pointers.size()), pointers.data());
        return out;
    }
};

TEST_F(MathMaxOf, TheFirstOfTheLargestKeepsItsOwnKind)
{
    // A later value replaces the current one only when it is strictly greater, so among equals the
    // first stays with its kind: int32 2 against real 2 gives int32 2. No values at all give real
    // 0.
    const struct {
        std::vector<Value> values;
        const char* expected;
    } cases[] = {
        {{}, "real 0"},
        {{Value(3.0), Value("7"), Value(7.0)}, "string 7"},
        {{Int32(2), Value(2.0)}, "int32 2"},
        {{Value(1.0), Int32(4), Value(-9.0)}, "int32 4"},
        {{Value(kNaN), Value(5.0)}, "real nan"},  // nothing is greater than a first NaN
        // More values than the getter's reads lay out on the stack.
        {{Value(1.0), Value(2.0), Value(3.0), Value(4.0), Value(5.0), Value(6.0), Value(7.0), Value(8.0), Value(9.0),
          Value(10.0), Value(0.0)},
         "real 10"},
    };
    // In the last row the largest value is tenth of eleven, so a read that stopped early would
    // give a smaller number.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Describe(MaxOf(cases[i].values)), cases[i].expected) << i;
    }

    // The copy is counted: it outlives the values it came from.
    Value text("12");
    // The string "12" counts as 12 and beats 1. The result shares the string object, so the count
    // goes from held to held + 1 once the temporaries inside MaxOf are gone, and back to held when
    // max leaves its scope.
    const int32_t held = text.get()->str->m_refCount;
    {
        const Value max = MaxOf({Value(1.0), text});
        EXPECT_EQ(text.get()->str->m_refCount, held + 1);
    }
    EXPECT_EQ(text.get()->str->m_refCount, held);

    // The position counts from 1, so the undefined third value is argument 3. With no row running,
    // the report says "Unknown Function" where a built-in's name would stand.
    EXPECT_EQ(ErrorOf([] {
                  MaxOf({Value(1.0), Value(2.0), Value()});
              }),
              "Unknown Function argument 3 incorrect type (undefined) expecting a Number (OVGR)");
}

}  // namespace math_functions_register_test
