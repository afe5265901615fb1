// Runs the graphics group's built-ins as game code does: each under its own
// row of the table, with reports thrown, on a fresh draw state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace draw_test {

// One argument: a bare number, or any value.
struct Arg {
    template <typename Number>
    requires std::is_arithmetic_v<Number> Arg(Number number)
        : value(static_cast<double>(number)) {}     // NOLINT(google-explicit-constructor)
    Arg(const char* text) : value(text) {}          // NOLINT(google-explicit-constructor)
    Arg(const qwl::Value& built) : value(built) {}  // NOLINT(google-explicit-constructor)
    qwl::Value value;
};

inline qwl::Value Ref(uint32_t type, int32_t index)
{
    RValue ref;
    RValue_InitRefTyped(&ref, type, index);
    ref.flags = 0;
    return qwl::Value(ref);
}

struct Outcome {
    qwl::Value value;
    std::string error;  // the message of a thrown report, else empty
};

inline void ResetDrawState()
{
    g_DrawState = DrawState{};
    g_DrawSwitches = DrawSwitches{};
    GR_Draw_InitCircleTable();
    GR_Text_ResetState();
    g_DrawState.colour = 0xFF000000u;
}

// Calls the named built-in under its own row, with a thrown report caught as the outcome's error.
inline Outcome DrawBuiltinsTest_Call(const char* name, std::vector<Arg> args)
{
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find(name, &id)) << name;
    Outcome outcome;
    if (id < 0) return outcome;
    std::vector<RValue> values;
    for (Arg& arg : args) values.push_back(*arg.value.get());
    CurrentBuiltinScope running(Builtin_Row(id));
    try {
        const BuiltinFunction* row = Builtin_Row(id);
        Routine_CallBuiltin(row->routine, row->argumentCount, *outcome.value, nullptr, nullptr,
                            static_cast<int32_t>(values.size()), values.data());
    } catch (OVQWLException& exception) {
        outcome.error = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    return outcome;
}

class DrawBuiltinsTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
        ResetDrawState();
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        ResetDrawState();
    }

    static Outcome Call(const char* name, std::vector<Arg> args = {})
    {
        return DrawBuiltinsTest_Call(name, std::move(args));
    }

    static double Num(const char* name, std::vector<Arg> args = {})
    {
        Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        EXPECT_EQ(RValue_Kind(outcome.value.get()), VALUE_REAL) << name;
        return RValue_ToReal(outcome.value.get());
    }

    static std::string ErrorOf(const char* name, std::vector<Arg> args = {})
    {
        return Call(name, std::move(args)).error;
    }
};

}  // namespace draw_test
