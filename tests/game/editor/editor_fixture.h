// What the editor's tests share: the game run for a frame, then the editor's
// scripts called on its live room, with the sounds, highlights, wire pulses
// and prefetch-queue refills noted instead of played.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/array/array_access.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script_methods.h"
#include "tests/game/game_run.h"

namespace editor_fixture {

using qwl::Value;

inline std::string Text(const RValue* raw)
{
    char number[40];
    switch (RValue_Kind(raw)) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(raw);
    case VALUE_BOOL: return raw->real > 0.5 ? "true" : "false";
    case VALUE_REAL: std::snprintf(number, sizeof number, "%.15g", raw->real); return number;
    case VALUE_INT64: return std::to_string(static_cast<long long>(raw->v64)) + "L";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_REF: return "instance";
    case VALUE_ARRAY: return "array" + std::to_string(RefArray_Length(raw->arr));
    default: return "kind" + std::to_string(RValue_Kind(raw));
    }
}
inline std::string Text(const Value& value) { return Text(value.get()); }

// target.row as text, "unset" when reading it fails.
inline std::string Read(const Value& target, const OVCVarRow& row)
{
    try {
        return Text(qwl::Get(target, row));
    } catch (...) {
        return "unset";
    }
}

inline Value Pane() { return game::editor::CodePane(); }
inline Value Cell(double address) { return game::editor::Cell(address); }

// The palette entry at that list position.
inline Value Palette(double index)
{
    Value list = qwl::Get(Pane(), game::row_blocks), position(index), entry;
    qwl::CallBuiltin(nullptr, nullptr, entry.get(), game::ref_ds_list_find_value, list, position);
    return entry;
}

// The palette positions the tests use.
enum PalettePosition : int32_t {
    PAL_IMM8 = 0,
    PAL_IMM16 = 1,
    PAL_IMM32 = 2,
    PAL_MOV = 3,  // "8B /r"
    PAL_MOV_TO_EAX = 5,
    PAL_PUSH_RM = 14,  // "FF /6"
    PAL_HLT = 78,
};

inline bool Exists(const Value& instance)
{
    Value target(instance), exists;
    qwl::CallBuiltin(nullptr, nullptr, exists.get(), game::ref_instance_exists, target);
    return RValue_ToBool(exists.get());
}

template <typename... Args>
Value Script(game::ScriptRow row, Args... args)
{
    Value values[] = {Value(), Value(args)...};
    return game::editor::CallRow(nullptr, nullptr, row, values + 1, static_cast<int32_t>(sizeof...(Args)));
}

inline Value PlaceBlock(const Value& source, double address)
{
    Value args[] = {source, Value(address)};
    return game::editor::CallRow(nullptr, nullptr, game::SCRIPT_PLACE_BLOCK, args, 2);
}
inline double Destroy(double address, bool force)
{
    return RValue_AsReal(Script(game::SCRIPT_DESTROY_BLOCK, address, force).get());
}
inline void ClearMemory()
{
    for (int32_t address = 0; address < game::editor::kMemoryCells; ++address) Destroy(address, true);
}

// What the editor set off, in order: "sound 2", "highlight", "pulse", "refill".
inline std::vector<std::string> s_events;
inline std::string Events()
{
    std::string text;
    for (const std::string& event : s_events) text += (text.empty() ? "" : ",") + event;
    s_events.clear();
    return text;
}

inline void NoteSound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_events.push_back("sound " + (argc > 0 ? Text(&args[0]) : std::string("?")));
    RValue_InitReal(&result, -1);
}
inline RValue* NoteHighlight(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    s_events.push_back("highlight");
    RValue_InitUndefined(result);
    return result;
}
inline RValue* NotePulse(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    s_events.push_back("pulse");
    RValue_InitUndefined(result);
    return result;
}
inline RValue* NoteRefill(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    s_events.push_back("refill");
    RValue_InitUndefined(result);
    return result;
}

// In the child before the runner starts.
inline void NoteEffects()
{
    game_run::Replace("qwl_Script_highlight_component", reinterpret_cast<void*>(NoteHighlight));
    game_run::Replace("qwl_Script_pulse_from_to", reinterpret_cast<void*>(NotePulse));
}

// In the report, once the room stands: sounds are noted, and the prefetch
// queue refills through a noting method.
inline void NoteSoundsAndRefills()
{
    Builtin_Replace("audio_play_sound", NoteSound);
    Value queue = qwl::Get(game::editor::Controller(), game::row_isbq);
    Value method;
    RValue_SetNewMethod(method.get(), NoteRefill, nullptr);
    qwl::Set(queue, game::row_update_data, method);
    s_events.clear();
}

// Runs the game for a frame, then `scenarios` with effects noted.
inline game_run::Run RunEditor(void (*scenarios)(std::FILE*))
{
    static void (*s_scenarios)(std::FILE*) = nullptr;
    s_scenarios = scenarios;
    return game_run::RunGame(1, NoteEffects, [](std::FILE* out) {
        try {
            NoteSoundsAndRefills();
            s_scenarios(out);
        } catch (OVQWLException& exception) {
            qwl::Caught caught(exception);
            std::fprintf(out, "error %s\n", caught.Message());
            std::printf("scenario error: %s\n", caught.Message());
        }
    });
}

}  // namespace editor_fixture

namespace editor_fixture {

// Input the scripts read through their built-ins, set by the test: the
// mouse in GUI coordinates, the left button pressed in this step or held,
// and the Enter key.
struct ScriptedInput {
    double x = 0, y = 0;
    bool pressed = false, held = false, enter = false;
};
inline ScriptedInput s_input;

inline void InputMouseX(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, s_input.x);
}
inline void InputMouseY(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, s_input.y);
}
inline void InputPressed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, s_input.pressed && argc > 0 && RValue_AsReal(&args[0]) == 1);
}
inline void InputHeld(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, s_input.held && argc > 0 && RValue_AsReal(&args[0]) == 1);
}
inline void InputKeyPressed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, s_input.enter && argc > 0 && RValue_AsReal(&args[0]) == 13);
}

inline void ScriptInput()
{
    Builtin_Replace("device_mouse_x_to_gui", InputMouseX);
    Builtin_Replace("device_mouse_y_to_gui", InputMouseY);
    Builtin_Replace("mouse_check_button_pressed", InputPressed);
    Builtin_Replace("mouse_check_button", InputHeld);
    Builtin_Replace("keyboard_check_pressed", InputKeyPressed);
}

// event(self) for every instance of the object.
inline void RunEvent(double object, void (*event)(CInstance*, CInstance*))
{
    Value target = qwl::Target(object);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            event(self, self);
        } while (with.Next());
}

}  // namespace editor_fixture
