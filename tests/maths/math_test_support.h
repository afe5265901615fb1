// Runs the mathematical built-ins as game code would: each under its own row
// of the built-in table, so that reports name it, with errors thrown.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/maths/math_functions.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace math_test {

// Pairs the name that game code uses with the routine behind it. A built-in has to be listed in
// kRows before a test can call it by name.
struct Row {
    const char* name;
    BuiltinRoutine routine;
};

// clang-format off
inline const Row kRows[] = {
    {"abs", F_Abs}, {"round", F_Round}, {"floor", F_Floor}, {"ceil", F_Ceil}, {"frac", F_Frac},
    {"sign", F_Sign}, {"sqr", F_Sqr}, {"sqrt", F_Sqrt}, {"exp", F_Exp}, {"power", F_Power},
    {"clamp", F_Clamp}, {"lerp", F_Lerp}, {"ln", F_Ln}, {"log10", F_Log10}, {"log2", F_Log2},
    {"logn", F_LogN}, {"sin", F_Sin}, {"cos", F_Cos}, {"tan", F_Tan}, {"arcsin", F_ArcSin},
    {"arccos", F_ArcCos}, {"arctan", F_ArcTan}, {"arctan2", F_ArcTan2}, {"dsin", F_DSin}, {"dcos", F_DCos},
    {"dtan", F_DTan}, {"darcsin", F_DArcSin}, {"darccos", F_DArcCos}, {"darctan", F_DArcTan},
    {"darctan2", F_DArcTan2}, {"degtorad", F_DegToRad}, {"radtodeg", F_RadToDeg}, {"min", F_Min},
    {"max", F_Max}, {"mean", F_Mean}, {"median", F_Median}, {"choose", F_Choose},
    {"point_distance", F_PointDistance}, {"point_distance_3d", F_PointDistance3D},
    {"point_direction", F_PointDirection}, {"lengthdir_x", F_LengthDirX}, {"lengthdir_y", F_LengthDirY},
    {"dot_product", F_DotProduct}, {"dot_product_3d", F_DotProduct3D},
    {"dot_product_normalised", F_DotProductNormalised}, {"dot_product_3d_normalised", F_DotProduct3DNormalised},
    {"angle_difference", F_AngleDifference}, {"real", F_Real}, {"bool", F_Bool}, {"ptr", F_Ptr},
    {"chr", F_Chr}, {"ansi_char", F_AnsiChar}, {"ord", F_Ord}, {"random", F_Random},
    {"random_range", F_RandomRange}, {"irandom", F_IRandom}, {"irandom_range", F_IRandomRange},
    {"random_set_seed", F_RandomSetSeed}, {"random_get_seed", F_RandomGetSeed}, {"randomise", F_Randomise},
    {"math_set_epsilon", F_MathSetEpsilon}, {"math_get_epsilon", F_MathGetEpsilon},
};
// clang-format on

struct Outcome {
    // A plain copy of what the fixture keeps. It must not be released by the test, and any string
    // in it is valid only until TearDown.
    RValue value;
    std::string error;  // the message of a thrown report, else empty

    uint32_t ResultKind() const { return RValue_Kind(&value); }
};

// Registers a small table of its own for each test and owns the values that pass through it, both
// the built arguments and the results of calls.
class MathBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Emptied first so that rows from elsewhere do not answer to the same names.
        Builtin_FreeTable();
        for (const Row& row : kRows) Builtin_Register(row.name, row.routine, -1);
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        // Each kept entry is released once here. The copies handed to tests share the same
        // contents and so need no release of their own.
        for (RValue& value : m_values) RValue_Release(&value);
        Builtin_FreeTable();
    }

    // Argument builders; the fixture releases what they make.
    RValue R(double real)
    {
        return Keep([&](RValue* v) { RValue_InitReal(v, real); });
    }
    RValue I32(int32_t integer)
    {
        return Keep([&](RValue* v) {
            v->v32 = integer;
            v->kind = VALUE_INT32;
        });
    }
    RValue I64(int64_t integer)
    {
        return Keep([&](RValue* v) {
            v->v64 = integer;
            v->kind = VALUE_INT64;
        });
    }
    RValue S(const char* text)
    {
        return Keep([&](RValue* v) { RValue_InitString(v, text); });
    }
    RValue Kind(uint32_t kind)
    {
        // Only the kind is set, and the payload stays zero from Keep. That is enough for arguments
        // that a built-in should refuse by their kind.
        return Keep([&](RValue* v) { v->kind = kind; });
    }

    Outcome Call(const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        Outcome outcome;
        // Set before the call so that the result is well defined even when the routine throws
        // before writing to it.
        RValue_InitUndefined(&outcome.value);
        // Reports take the built-in's name from this scope, so it must be open before the routine
        // runs. It is what makes a message begin with "abs argument 1".
        CurrentBuiltinScope running(Builtin_Row(id));
        try {
            // The routine is called straight from its row, with null for both instances.
            Builtin_Row(id)->routine(outcome.value, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // Kept after a report as well, since the routine may have written something before it
        // threw.
        m_values.push_back(outcome.value);
        return outcome;
    }

    // The real result of a call that must not report.
    double Num(const char* name, std::vector<RValue> args)
    {
        // Fails the test on any report and on a result that is not a real, so a caller can compare
        // the number straight away.
        const Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        EXPECT_EQ(RValue_Kind(&outcome.value), VALUE_REAL) << name;
        return outcome.value.real;
    }

    std::string Text(const char* name, std::vector<RValue> args)
    {
        const Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(RValue_Kind(&outcome.value), VALUE_STRING) << name;
        // The length comes from the string object and not from a search for the ending zero, so
        // text containing a zero byte is returned whole.
        return std::string(RValue_GetStringOrEmpty(&outcome.value), outcome.value.str->Length());
    }

private:
    template <typename Init>
    RValue Keep(Init init)
    {
        // Zeroed first, so that an initialiser may set just the fields it needs. The value is
        // stored for TearDown, and the caller gets a plain copy.
        RValue value{};
        init(&value);
        m_values.push_back(value);
        return value;
    }

    std::deque<RValue> m_values;
};

// Equal, NaN matching NaN.
inline bool SameReal(double actual, double expected)
{
    // NaN is not equal even to itself, hence the separate test. 0.0 and -0.0 do count as equal, so
    // checks on the sign of zero need signbit.
    return (std::isnan(actual) && std::isnan(expected)) || actual == expected;
}

}  // namespace math_test
