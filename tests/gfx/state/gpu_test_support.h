// Runs the graphics built-ins as game code would: each under its own row of
// the built-in table, with errors thrown, on a fresh render-state manager.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/state/state_maps.h"
#include "runner/script/builtin_table.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/runner_fixture.h"

// Lets a test call a built-in by name and see either its result or the text of the error it threw.
// SetUp rebuilds the built-in table and the render-state manager; R, Array and Matrix make
// arguments, Call finds the row and runs it, and Reals, Num and ErrorOf unpack what Call returns.
// Arguments made here and the results of calls go into one list that TearDown releases, so tests
// only borrow the values they hold.
struct GfxOutcome {
    RValue value;
    std::string error;  // the message of a thrown report, else empty
};

class GfxBuiltinsTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_OutputConsole = &console;
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        // With this set an error arrives as an exception, which Call catches and turns into text.
        g_ErrorsThrow = true;
        RenderStateManager_Construct();
        MatrixStack_Clear();
    }
    void TearDown() override
    {
        // This is the one release of each kept value. Callers hold plain copies, so a test that
        // released one itself would release it twice.
        for (RValue& value : m_values) RValue_Release(&value);
        DS_FreeAll();
        Builtin_FreeTable();
        RenderStateManager_Construct();
    }

    RValue R(double real)
    {
        return Keep([&](RValue* v) { RValue_InitReal(v, real); });
    }
    RValue Array(const std::vector<double>& reals)
    {
        return Keep([&](RValue* v) {
            v->arr = Array_Create();
            v->flags = 0;
            v->kind = VALUE_ARRAY;
            // The extra slot means an empty list still asks for one RValue rather than zero bytes;
            // the length below leaves it out.
            v->arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (reals.size() + 1)));
            v->arr->m_length = static_cast<int32_t>(reals.size());
            for (size_t i = 0; i < reals.size(); ++i) RValue_InitReal(&v->arr->m_pItems[i], reals[i]);
        });
    }
    RValue Matrix(const float m[16]) { return Array(std::vector<double>(m, m + 16)); }

    GfxOutcome Call(const char* name, std::vector<RValue> args = {})
    {
        int32_t id = -1;
        // An unknown name fails the test here, and the check of id below then returns an undefined
        // value instead of looking up row -1.
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        GfxOutcome outcome;
        RValue_InitUndefined(&outcome.value);
        if (id < 0) return outcome;
        // The scope needs a name: an unnamed temporary would be gone before the routine runs.
        CurrentBuiltinScope running(Builtin_Row(id));
        try {
            const BuiltinFunction* row = Builtin_Row(id);
            Routine_CallBuiltin(row->routine, row->argumentCount, outcome.value, nullptr, nullptr,
                                static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            // The text is copied out before the release, which may free what it is read from.
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // Kept after an error too, since the routine may have written a result before it threw.
        m_values.push_back(outcome.value);
        return outcome;
    }

    // The reals of an array result; empty (after a failed expectation) for
    // anything else.
    std::vector<double> Reals(const char* name, std::vector<RValue> args = {})
    {
        const GfxOutcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        std::vector<double> reals;
        if (RValue_Kind(&outcome.value) != VALUE_ARRAY) {
            ADD_FAILURE() << name << " gave no array";
            return reals;
        }
        for (int32_t i = 0; i < outcome.value.arr->m_length; ++i)
            reals.push_back(RValue_ToReal(&outcome.value.arr->m_pItems[i]));
        return reals;
    }

    double Num(const char* name, std::vector<RValue> args = {})
    {
        const GfxOutcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        return RValue_ToReal(&outcome.value);
    }

    std::string ErrorOf(const char* name, std::vector<RValue> args = {}) { return Call(name, std::move(args)).error; }

    LineConsole console;

private:
    // Starts from a zeroed value, lets init fill it, and stores one copy for TearDown while
    // returning another that shares its contents.
    template <typename Init>
    RValue Keep(Init init)
    {
        RValue value{};
        init(&value);
        m_values.push_back(value);
        return value;
    }

    std::deque<RValue> m_values;
};
