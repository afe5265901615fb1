// Shared pieces of the font tests: a console that keeps what it is given,
// loading writer-made game data, and calling the font built-ins as game code
// does, with reports thrown.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/value.h"
#include "runner/draw/font/font_builtins.h"
#include "runner/draw/font/font_table.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace font_test {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

using CapturingConsole = test_support::CapturingConsole;

// Call also lists the value in m_values and TearDown releases it there, so a test reads it without
// releasing it. After a throw it is whatever the routine had left, starting from undefined.
struct Outcome {
    RValue value;
    std::string error;  // the message of a thrown report, else empty
};

class FontFixture : public test_support::RunnerTest {
protected:
    // Both tables are emptied before the rows go in, so nothing an earlier test registered or
    // loaded is found by this one. With g_ErrorsThrow set, a report leaves the routine as an
    // exception, which Call turns into text.
    void SetUp() override
    {
        g_DebugConsole = &m_console;
        ErrorSettings_SetHeadless(true);
        Font_FreeAll();
        Builtin_FreeTable();
        static const struct {
            const char* name;
            BuiltinRoutine routine;
        } kRows[] = {
            {"font_set_cache_size", F_FontSetCacheSize},
            {"font_exists", F_FontExists},
            {"font_get_name", F_FontGetName},
            {"font_get_fontname", F_FontGetFontName},
            {"font_get_size", F_FontGetSize},
            {"font_add", F_FontAdd},
            {"font_add_enable_aa", F_FontAddEnableAA},
            {"font_delete", F_FontDelete},
            {"font_get_first", F_FontGetFirst},
            {"font_get_last", F_FontGetLast},
        };
        for (const auto& row : kRows) Builtin_Register(row.name, row.routine, -1);
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
    }
    // The kept values go first, while the built-ins, fonts and game data they may refer to still
    // exist.
    void TearDown() override
    {
        for (RValue& value : m_values) RValue_Release(&value);
        Builtin_FreeTable();
        Font_FreeAll();
        GameData_Release();
    }

    // Both passes over a private copy of the bytes, as a file would be loaded.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        GameData_Release();
        // The loader gets its own block, so the caller's vector may be a temporary. The spare byte
        // keeps the request above zero for empty input and is not counted in the size passed on.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size() + 1));
        std::memcpy(data, bytes.data(), bytes.size());
        const auto size = static_cast<uint32_t>(bytes.size());
        return static_cast<bool>(Game_LoadBlock(data, size));
    }

    RValue R(double real)
    {
        return Keep([&](RValue* v) { RValue_InitReal(v, real); });
    }
    RValue S(const char* text)
    {
        return Keep([&](RValue* v) { RValue_InitString(v, text); });
    }
    RValue Font(int32_t index)
    {
        return Keep([&](RValue* v) { RValue_InitRefTyped(v, REFTYPE_FONT, index); });
    }
    RValue Value(const RValue& source)
    {
        return Keep([&](RValue* v) {
            RValue_InitUndefined(v);
            RValue_Assign(v, &source);
        });
    }

    Outcome Call(const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        Outcome outcome;
        // Set before the call because the value is kept and later released even when the routine
        // throws before writing a result.
        RValue_InitUndefined(&outcome.value);
        CurrentBuiltinScope running(Builtin_Row(id));
        try {
            const BuiltinFunction* row = Builtin_Row(id);
            Routine_CallBuiltin(row->routine, row->argumentCount, outcome.value, nullptr, nullptr,
                                static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            // The text is copied out before the exception's value is released.
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        m_values.push_back(outcome.value);
        return outcome;
    }

    // For built-ins that must succeed with a real; a report or another kind of value fails the
    // test but does not stop it.
    double Num(const char* name, std::vector<RValue> args)
    {
        const Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        EXPECT_EQ(RValue_Kind(&outcome.value), VALUE_REAL) << name;
        return outcome.value.real;
    }

    // The index of the font reference font_add answers.
    int32_t AddFont(const char* name, double size, int32_t first = 32, int32_t last = 127)
    {
        // A refused font also comes back as a reference, with index -1, so these checks pass and
        // the test itself must compare the index.
        const Outcome added = Call("font_add", {S(name), R(size), R(0), R(0), R(first), R(last)});
        EXPECT_EQ(added.error, "");
        EXPECT_EQ(RValue_Kind(&added.value), VALUE_REF);
        return RValue_RefIndex(&added.value);
    }

    CapturingConsole m_console;

private:
    // The listed value and the returned one stand for a single hold on the contents, which
    // TearDown gives up once.
    template <typename Init>
    RValue Keep(Init init)
    {
        RValue value{};
        init(&value);
        m_values.push_back(value);
        return value;
    }

    // Each value is listed once, since each entry is released once. One AddFont adds seven: six
    // arguments and the result.
    std::deque<RValue> m_values;
};

}  // namespace font_test
