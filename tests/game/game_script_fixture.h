// Corvellan's data file loaded with its compiled code, for tests that call
// the game's scripts directly on a struct that stands in for self.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/link/script_table.h"
#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/object/struct_building.h"
#include "runner/debug/debug_message.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/support/build_paths.h"
#include "tests/support/runner_fixture.h"

namespace game_test {

class GameScripts : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Tests put stand-ins into the script table; each gets the table as linked.
        const OVCScriptRow* rows = game::LinkRecord_Scripts();
        // Copied before the game is linked. TearDown writes back just the routine field, so the
        // other fields keep what linking and loading put there.
        m_routines.assign(rows, rows + game::LinkRecord_ScriptCount());
        Builtin_FreeTable();
        GameLink_Bind(game::OVC_LinkGameCode);
        // A failed load ends SetUp here and GoogleTest skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(Game_Load(build_paths::GameData().c_str()));
        RValue_SetNewStruct(m_self.get());
        s_messages.clear();
        // Hooked up last, so the messages of loading are not among those a test sees.
        DebugMessage_SetLinkHook(NoteMessage);
    }

    void TearDown() override
    {
        DebugMessage_SetLinkHook(nullptr);
        m_self = qwl::Value();
        Room_FreeAll();
        test_support::UnloadGame();
        for (size_t row = 0; row < m_routines.size(); ++row)
            game::LinkRecord_Scripts()[row].routine = m_routines[row].routine;
    }

    // The struct is no real instance: scripts run on it may use its variables, but nothing that
    // takes an instance's own fields.
    CInstance* Self() { return reinterpret_cast<CInstance*>(m_self.get()->obj); }

    // routine(args...) with self the test's struct.
    template <typename... Args>
    qwl::Value Run(CompiledScriptRoutine routine, Args... args)
    {
        // The undefined value in front keeps the array from being empty when there are no
        // arguments, so argument i is values[i + 1]. Run(routine, 255.0, 8.0) passes a count of 2
        // and pointers to 255, to 8 and a null one.
        qwl::Value values[] = {qwl::Value(), qwl::Value(args)...};
        RValue* pointers[sizeof...(Args) + 1] = {};
        for (size_t i = 0; i < sizeof...(Args); ++i) pointers[i] = values[i + 1].get();
        qwl::Value result;
        routine(Self(), Self(), result.get(), static_cast<int32_t>(sizeof...(Args)), pointers);
        return result;
    }

    static void NoteMessage(const char* text) { s_messages.emplace_back(text); }
    static inline std::vector<std::string> s_messages;

    qwl::Value m_self;
    std::vector<OVCScriptRow> m_routines;
};

}  // namespace game_test
