// The title letters in the running game: as the room's start makes them, and
// a few letters put where a rule shows (the line, the sixth pass, the fade,
// the end past y 7000, the camera) and followed for two steps. A letter's
// whole fall takes several hundred frames, more than a test should run.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/calls.h"
#include "tests/game/game_run.h"

namespace logo_letter_test {

using qwl::Value;

std::string Text(const RValue* raw)
{
    char number[32];
    switch (RValue_Kind(raw)) {
    case VALUE_STRING: return std::string("'") + RValue_GetStringOrEmpty(raw) + "'";
    case VALUE_BOOL: return raw->real > 0.5 ? "true" : "false";
    case VALUE_REAL: std::snprintf(number, sizeof number, "%.6g", raw->real); return number;
    case VALUE_INT32: return std::to_string(raw->v32);
    case VALUE_INT64: return std::to_string(static_cast<long long>(raw->v64));
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind" + std::to_string(RValue_Kind(raw));
    }
}
std::string Text(const Value& value) { return Text(value.get()); }

Value CallNamed(const char* name, std::initializer_list<Value> args)
{
    Value values[4];
    RValue* pointers[4] = {};
    int32_t argc = 0;
    for (const Value& arg : args) {
        values[argc] = arg;
        pointers[argc] = values[argc].get();
        ++argc;
    }
    int32_t index = -1;
    Value result;
    if (Builtin_Find(name, &index)) Builtin_Call(nullptr, nullptr, result.get(), argc, index, pointers);
    return result;
}

// The letters by their place in the title, 0 to 13, from their x.
std::map<int32_t, double> Letters()
{
    std::map<int32_t, double> letters;
    const double count = RValue_AsReal(CallNamed("instance_number", {Value(16.0)}).get());
    for (int32_t n = 0; n < static_cast<int32_t>(count); ++n) {
        Value instance = CallNamed("instance_find", {Value(16.0), Value(static_cast<double>(n))});
        const double x = RValue_AsReal(qwl::Get(instance, game::row_x).get());
        letters[static_cast<int32_t>((x - 1400) / 140)] = RValue_AsReal(qwl::Get(instance, game::row_id).get());
    }
    return letters;
}

Value Letter(double id) { return qwl::Target(id); }

std::string State(double id)
{
    if (!RValue_ToBool(CallNamed("instance_exists", {Value(id)}).get())) return "gone";
    Value letter = Letter(id);
    std::string text;
    for (const OVCVarRow* row :
         {&game::row_y, &game::row_vspeed, &game::row_bounces, &game::row_alpha, &game::row_top_y})
        text += Text(qwl::Get(letter, *row)) + " ";
    return text;
}

// Sets a letter's state; y and vspeed are the runner's own variables.
void Put(double id, double y, double vspeed, double bounces, double alpha, double topY)
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    Value target(id);
    qwl::WithLoop with(self, other, *target.get());
    if (!with.Runs()) return;
    Value ownY(y), ownSpeed(vspeed);
    BuiltinVar_Set(self, game::row_y.id, ARRAY_INDEX_NO_INDEX, ownY.get());
    BuiltinVar_Set(self, game::row_vspeed.id, ARRAY_INDEX_NO_INDEX, ownSpeed.get());
    qwl::StoreMember(self, game::row_bounces, Value(bounces));
    qwl::StoreMember(self, game::row_alpha, Value(alpha));
    qwl::StoreMember(self, game::row_top_y, Value(topY));
}

// --- in the child: a script after the controller's Step, before the letters' --

std::function<void(int32_t)> s_script;
int32_t s_frame = 0;
void ScriptedController(CInstance* self, CInstance* other)
{
    game::qwl_Object_con_Step_0(self, other);
    ++s_frame;
    if (s_script) s_script(s_frame);
}

// A letter gone at the end of its own Step, with y and top_y as it left them.
void WatchedStep(CInstance* self, CInstance* other)
{
    const double id = RValue_AsReal(qwl::Get(qwl::Target(self), game::row_id).get());
    game::qwl_Object_Logoletter_Step_0(self, other);
    if (!RValue_ToBool(CallNamed("instance_exists", {Value(id)}).get()))
        std::fprintf(game_run::s_facts, "destroyed_in_step %s %s\n",
                     Text(qwl::Get(qwl::Target(self), game::row_y)).c_str(),
                     Text(qwl::Member(self, game::row_top_y)).c_str());
}

// The last letter "C" drawn: x and scale.
BuiltinRoutine s_drawTextTransformed = nullptr;
std::string s_drawnC;
void SpyTextTransformed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 5 && Text(&args[2]) == "'C'") s_drawnC = Text(&args[0]) + " " + Text(&args[3]) + " " + Text(&args[4]);
    s_drawTextTransformed(result, self, other, argc, args);
}

game_run::Run RunLetters(uint64_t frames, std::function<void(int32_t)> script)
{
    return game_run::RunGame(
        frames,
        [script] {
            s_script = script;
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ScriptedController));
            game_run::Replace("qwl_Object_Logoletter_Step_0", reinterpret_cast<void*>(WatchedStep));
        },
        [](std::FILE* out) { std::fprintf(out, "drawn_C %s\n", s_drawnC.c_str()); });
}

TEST(LogoLetters, TheRoomStartMakesTheFourteenLetters)
{
    const game_run::Run run = RunLetters(2, [](int32_t frame) {
        if (frame != 1) return;
        std::string title;
        int32_t shared = 0;
        for (const auto& [k, id] : Letters()) {
            Value letter = Letter(id);
            Value character = qwl::Get(letter, game::row_char);
            title += RValue_GetStringOrEmpty(character.get());
            // Each letter holds its character's constant itself, not a copy.
            for (int32_t i = game::str_drawing::C; i < game::str_drawing::COUNT; ++i)
                if (character->str == game::GameString(game::STRINGS_DRAWING, i).str) ++shared;
            std::fprintf(game_run::s_facts, "letter_%d %s %s\n", k, Text(qwl::Get(letter, game::row_depth)).c_str(),
                         State(id).c_str());
        }
        std::fprintf(game_run::s_facts, "title [%s]\n", title.c_str());
        std::fprintf(game_run::s_facts, "shared %d\n", shared);
    });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("title"), "[Corvellan  x86]");
    EXPECT_EQ(run.Fact("shared"), "14");
    // Before their first step: where summon_logo put them, as Create leaves
    // them (the view's top edge at 0).
    for (int32_t k = 0; k < 14; ++k) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "-15999 %d 1 0 1 0 ", -100 - 30 * k);
        EXPECT_EQ(run.Fact("letter_" + std::to_string(k)), expected) << k;
    }
}

// State after each of two frames: y, vspeed, bounces, alpha, top_y. The
// runner's motion adds vspeed once more after every Step.
TEST(LogoLetters, TheLineTheSixthPassTheFadeAndTheEnd)
{
    const game_run::Run run = RunLetters(4, [](int32_t frame) {
        static std::map<int32_t, double> letters;
        if (frame == 1) {
            letters = Letters();
            Put(letters[0], 90, 5, 0, 1, 50);      // reaches the line y 100 in its second step
            Put(letters[1], 300, 2, 5, 1, 50);     // past the line after five bounces
            Put(letters[2], 600, 0, 5, 0.02, 50);  // fading
            Put(letters[3], 6990, 4.8, 5, 1, 50);  // passes 7000 in its second step
        }
        if (frame >= 2)
            for (int32_t k = 0; k < 4; ++k)
                std::fprintf(game_run::s_facts, "after_%d_%d %s\n", frame - 1, k, State(letters[k]).c_str());
    });
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* key;
        const char* state;
    } kExpected[] = {
        // Not beyond the line (95.1 after the Step's move): no bounce.
        {"after_1_0", "100.2 5.1 0 1 50 "},
        // 105.4 is beyond it: back to room y 50, 60 % of the speed upwards.
        {"after_2_0", "46.88 -3.12 1 1 50 "},
        {"after_1_1", "304.2 2.1 5 1 50 "},
        {"after_2_1", "308.6 2.2 5 1 50 "},
        // Alpha goes on below 0.
        {"after_1_2", "600.2 0.1 5 -0.01 50 "},
        {"after_2_2", "600.6 0.2 5 -0.04 50 "},
        {"after_1_3", "6999.8 4.9 5 0.97 50 "},
        {"after_2_3", "gone"},
    };
    for (const auto& e : kExpected) EXPECT_EQ(run.Fact(e.key), e.state) << e.key;
    // Destroyed in the Step in which it passed 7000, which still ends with top_y.
    EXPECT_EQ(run.Fact("destroyed_in_step"), "7004.8 50");
}

// The bounce line, the drawn x and the scale follow camera 0.
TEST(LogoLetters, TheLettersFollowTheCamera)
{
    const game_run::Run run = RunLetters(4, [](int32_t frame) {
        static std::map<int32_t, double> letters;
        if (frame == 1) {
            s_drawTextTransformed = nullptr;
            int32_t index = -1;
            Builtin_Find("draw_text_transformed", &index);
            const char* name = nullptr;
            int32_t argumentCount = 0;
            Builtin_GetInfo(index, &name, &s_drawTextTransformed, &argumentCount);
            Builtin_Replace("draw_text_transformed", SpyTextTransformed);
            // The controller copies view 0's rectangle into the camera every step.
            for (const auto& [name, number] : {std::pair{"view_xview", 100.0}, std::pair{"view_yview", 1000.0},
                                               std::pair{"view_wview", 2732.0}, std::pair{"view_hview", 1536.0}}) {
                Value value(number);
                BuiltinVar_Set(nullptr, BuiltinVar_Find(name), 0, value.get());
            }
            Value camera = CallNamed("view_get_camera", {Value(0.0)});
            CallNamed("camera_set_view_pos", {camera, Value(100.0), Value(1000.0)});
            CallNamed("camera_set_view_size", {camera, Value(2732.0), Value(1536.0)});
            letters = Letters();
            // The line is 50 below top_y, top_y 25 below the view's top edge at this size.
            Put(letters[5], 1060, 5, 0, 1, 1025);
        }
        if (frame >= 2) std::fprintf(game_run::s_facts, "after_%d %s\n", frame - 1, State(letters[5]).c_str());
    });
    ASSERT_EQ(run.status, 0) << run.output;
    // Not beyond the line 1075 after the first Step (1065.1), beyond it after the second.
    EXPECT_EQ(run.Fact("after_1"), "1070.2 5.1 0 0.97 1025 ");
    EXPECT_EQ(run.Fact("after_2"), "46.88 -3.12 1 0.97 1025 ");
    // x from the view's left edge, scale 2 at 5464 by 3072 and 1 at half of it.
    EXPECT_EQ(run.Fact("drawn_C"), "1500 1 1");
}

}  // namespace logo_letter_test
