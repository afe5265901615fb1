// The Sound group's rows: each has a handler, and each answers with its
// neutral value, of its row's kind, at once when the runner was started with
// -noaudio.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "runner/bindings/builtin_groups.h"
#include "runner/core/array/array_access.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace builtins_sound_test {

// A result as the table below writes it: a number for reals, "bool" or
// "int" before the number of a boolean or an integer (game code tells them
// apart), "none" when the handler leaves it undefined.
std::string Describe(const RValue& value)
{
    // With %g a number has at most six significant digits, so even "bool -1.79769e+308", 18
    // characters, fits easily.
    char text[64];
    switch (RValue_Kind(&value)) {
    case VALUE_REAL: std::snprintf(text, sizeof text, "%g", value.real); return text;
    // A boolean keeps its number in the real member, so it is printed like a real and only the
    // prefix tells the two apart.
    case VALUE_BOOL: std::snprintf(text, sizeof text, "bool %g", value.real); return text;
    case VALUE_INT32: return "int " + std::to_string(value.v32);
    case VALUE_INT64: return "int64 " + std::to_string(value.v64);
    case VALUE_STRING: return std::string("\"") + RValue_GetStringOrEmpty(&value) + "\"";
    // A null array pointer shows as -1, so "array 0" in the table stands for a real array without
    // elements.
    case VALUE_ARRAY: return "array " + std::to_string(value.arr != nullptr ? value.arr->m_length : -1);
    case VALUE_REF: return "ref " + std::to_string(RValue_RefIndex(&value));
    // Undefined and unset are folded together, because the table only needs to know that the
    // handler gave no value.
    case VALUE_UNDEFINED:
    case VALUE_UNSET: return "none";
    // Any other kind is shown by its name, so that a failed comparison says what came back.
    default: return RValue_KindName(&value);
    }
}

// Runs the handlers with the audio option off, and with script errors turned into exceptions that
// the test can catch and report per row.
class SoundRows : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Without this an error raised by a handler would not reach the catch block in the loop
        // below as an exception.
        g_ErrorsThrow = true;
        g_RunnerOptions.audioDisabled = true;
    }
    // The options are global, so audio has to be enabled again for the tests that run later in the
    // same process.
    void TearDown() override { g_RunnerOptions.audioDisabled = false; }
};

// The handlers are called straight from the group's rows, not through the built-in table, so
// nothing has to be registered first.
TEST_F(SoundRows, EveryRowAnswersItsNeutralValueWithoutAudio)
{
    // The strings are in the form Describe gives, so the kind counts as well as the number: "0",
    // "bool 0" and "int 0" are three different answers. A new row in the group needs an entry
    // here. A name entered twice would be kept once by the map and so upset the size check.
    const std::map<std::string, std::string> expected = {
        {"audio_play_sound", "-1"},
        {"audio_play_sound_on", "-1"},
        {"audio_play_sound_at", "-1"},
        {"audio_play_sound_ext", "-1"},
        {"audio_stop_sound", "none"},
        {"audio_pause_sound", "none"},
        {"audio_resume_sound", "none"},
        {"audio_pause_all", "none"},
        {"audio_resume_all", "none"},
        {"audio_stop_all", "none"},
        {"audio_is_playing", "0"},
        {"audio_is_paused", "0"},
        {"audio_exists", "0"},
        {"audio_sound_is_playable", "0"},
        {"audio_get_type", "-1"},
        {"audio_get_name", "\"<undefined>\""},
        {"audio_sound_length", "-1"},
        {"audio_sound_get_audio_group", "int -1"},
        {"audio_sound_gain", "none"},
        {"audio_sound_get_gain", "0"},
        {"audio_sound_pitch", "none"},
        {"audio_sound_get_pitch", "1"},
        {"audio_sound_set_track_position", "none"},
        {"audio_sound_get_track_position", "0"},
        {"audio_sound_loop", "none"},
        {"audio_sound_get_loop", "bool 0"},
        {"audio_sound_loop_start", "none"},
        {"audio_sound_get_loop_start", "0"},
        {"audio_sound_loop_end", "none"},
        {"audio_sound_get_loop_end", "0"},
        {"audio_sound_set_listener_mask", "none"},
        {"audio_sound_get_listener_mask", "int 0"},
        {"audio_channel_num", "none"},
        {"audio_falloff_set_model", "none"},
        {"audio_system", "int 1"},
        {"audio_system_is_available", "bool 0"},
        {"audio_system_is_initialised", "bool 1"},
        {"audio_debug", "none"},
        {"lin_to_db", "-inf"},
        {"db_to_lin", "0"},
        {"audio_emitter_create", "int -1"},
        {"audio_emitter_free", "none"},
        {"audio_emitter_exists", "bool 0"},
        {"audio_emitter_get_x", "0"},
        {"audio_emitter_get_y", "0"},
        {"audio_emitter_get_z", "0"},
        {"audio_emitter_position", "none"},
        {"audio_emitter_get_vx", "0"},
        {"audio_emitter_get_vy", "0"},
        {"audio_emitter_get_vz", "0"},
        {"audio_emitter_velocity", "none"},
        {"audio_emitter_falloff", "none"},
        {"audio_emitter_get_gain", "0"},
        {"audio_emitter_gain", "none"},
        {"audio_emitter_get_pitch", "1"},
        {"audio_emitter_pitch", "none"},
        {"audio_emitter_get_listener_mask", "int 1"},
        {"audio_emitter_set_listener_mask", "none"},
        {"audio_emitter_get_bus", "none"},
        {"audio_emitter_bus", "none"},
        {"audio_listener_position", "none"},
        {"audio_listener_velocity", "none"},
        {"audio_listener_orientation", "none"},
        {"audio_listener_set_position", "none"},
        {"audio_listener_set_velocity", "none"},
        {"audio_listener_set_orientation", "none"},
        {"audio_listener_get_data", "int -1"},
        {"audio_get_listener_count", "0"},
        {"audio_get_listener_info", "-1"},
        {"audio_get_listener_mask", "int 0"},
        {"audio_set_listener_mask", "none"},
        {"audio_master_gain", "none"},
        {"audio_set_master_gain", "none"},
        {"audio_get_master_gain", "0"},
        {"audio_bus_create", "none"},
        {"audio_bus_get_emitters", "array 0"},
        {"audio_bus_clear_emitters", "none"},
        {"audio_effect_create", "none"},
        {"audio_group_load", "bool 0"},
        {"audio_group_unload", "bool 0"},
        {"audio_group_is_loaded", "bool 0"},
        {"audio_group_load_progress", "0"},
        {"audio_group_name", "\"<undefined>\""},
        {"audio_group_stop_all", "none"},
        {"audio_group_set_gain", "none"},
        {"audio_group_get_gain", "0"},
        {"audio_group_get_assets", "array 0"},
        {"audio_create_buffer_sound", "ref -1"},
        {"audio_free_buffer_sound", "bool 0"},
        {"audio_create_play_queue", "int -1"},
        {"audio_free_play_queue", "bool 0"},
        {"audio_queue_sound", "int -1"},
        {"audio_start_recording", "int -1"},
        {"audio_stop_recording", "int -1"},
        {"audio_get_recorder_count", "int 0"},
        {"audio_get_recorder_info", "-1"},
        {"audio_create_stream", "ref -1"},
        {"audio_destroy_stream", "-1"},
        {"audio_create_sync_group", "int -1"},
        {"audio_destroy_sync_group", "none"},
        {"audio_play_in_sync_group", "int -1"},
        {"audio_start_sync_group", "none"},
        {"audio_pause_sync_group", "none"},
        {"audio_resume_sync_group", "none"},
        {"audio_stop_sync_group", "none"},
        {"audio_sync_group_get_track_pos", "0"},
        {"audio_sync_group_debug", "0"},
        {"audio_sync_group_is_playing", "bool 0"},
        {"audio_sync_group_is_paused", "bool 0"},
        {"audio_play_music", "none"},
        {"audio_stop_music", "none"},
        {"audio_pause_music", "none"},
        {"audio_resume_music", "none"},
        {"audio_music_is_playing", "bool 0"},
        {"audio_music_gain", "none"},
    };
    const std::span<const BuiltinRow> rows = BuiltinGroup_Sound();
    // The lookup in the loop proves that each row has an entry; equal sizes add that no entry is
    // left without a row, as long as the row names are distinct. It is an EXPECT, so the loop
    // still runs and can name the row that is missing.
    EXPECT_EQ(rows.size(), expected.size());
    for (const BuiltinRow& row : rows) {
        // A null handler would be called below, so the test must stop here rather than merely note
        // it.
        ASSERT_NE(row.routine, nullptr) << row.name;
        const auto found = expected.find(row.name);
        ASSERT_NE(found, expected.end()) << row.name;
        // Zeros for the declared arguments; four for the rows that take any number.
        std::vector<RValue> args(static_cast<size_t>(row.argumentCount >= 0 ? row.argumentCount : 4));
        // Zero is passed for each argument whatever type the row wants, so handlers that expect
        // strings or arrays get a real too. This works only as long as they answer before reading
        // their arguments.
        for (RValue& arg : args) RValue_InitReal(&arg, 0.0);
        RValue result;
        // The result starts undefined, so a handler that never writes it is described as "none".
        RValue_InitUndefined(&result);
        std::string answer;
        TErrStreamConsole quiet;
        tagIConsole* saved = g_DebugConsole;
        // Console output goes to a local stream for the length of the call. The stream dies at the
        // end of this pass of the loop, so the old pointer must be back before then.
        g_DebugConsole = &quiet;
        try {
            row.routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
            // The answer is turned into text at once, before the result is released further down.
            answer = Describe(result);
        } catch (OVQWLException& exception) {
            // A handler that throws gets an answer starting with "error: ", which matches no
            // entry, so the row fails with the message shown.
            answer = std::string("error: ") + OVQWLException_GetMessage(exception);
            // The exception carries a value of its own, and the catcher has to release it.
            RValue_Release(&exception.value);
        }
        // Both the normal path and the caught exception come through here, so the console is
        // restored either way, and before any failure is reported.
        g_DebugConsole = saved;
        EXPECT_EQ(answer, found->second) << row.name;
        // Without audio a row does no work, so it has nothing to say; only
        // the music rows of old always print that they are gone.
        const bool music = std::string(row.name).find("music") != std::string::npos;
        // The check works both ways: a music row must have printed something, and any other row
        // must have printed nothing.
        EXPECT_EQ(std::string(quiet.Text()).empty(), !music) << row.name << ": " << quiet.Text();
        // Strings and arrays handed back by the handlers hold references, so each result is
        // released before the next row runs.
        RValue_Release(&result);
    }
}

}  // namespace builtins_sound_test
