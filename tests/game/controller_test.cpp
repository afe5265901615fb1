// The controller and the operating system after the room starts, the pace at
// which the controller runs the processor (with a counting stand-in for the
// processor step), its shortcuts and input devices, and the System pane's
// buttons, played through the game's input.
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/controller/controller.h"
#include "game/controller/system_pane.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/calls.h"
#include "tests/game/game_run.h"

namespace controller_test {

using qwl::Value;

// Turns a runner value into the text that the facts are compared as. Reals go through %g, which
// keeps six significant digits and drops trailing zeros, so 999.0 becomes "999" and 2831.2 stays
// "2831.2". A kind without a case of its own comes out as "kind" and its number, so an unexpected
// value shows up in the failed comparison.
std::string Text(const RValue* raw)
{
    char number[32];
    switch (RValue_Kind(raw)) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(raw);
    case VALUE_BOOL: return raw->real > 0.5 ? "true" : "false";
    case VALUE_REAL: std::snprintf(number, sizeof number, "%g", raw->real); return number;
    case VALUE_INT64: return std::to_string(static_cast<long long>(raw->v64));
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind" + std::to_string(RValue_Kind(raw));
    }
}
std::string Text(const Value& value) { return Text(value.get()); }

// A built-in by its name, for what the game reads through rows of its own.
template <typename... Args>
Value Call(const char* name, Args... args)
{
    // The leading empty Value keeps the array from having length zero when Call gets no arguments,
    // so argument i sits at values[i + 1]. The pointer array has one spare null slot at its end
    // for the same reason.
    Value values[] = {Value(), Value(args)...};
    RValue* pointers[sizeof...(Args) + 1] = {};
    for (size_t i = 0; i < sizeof...(Args); ++i) pointers[i] = values[i + 1].get();
    int32_t index = -1;
    Value result;
    // When the name is not found, nothing is called and the result stays a default Value, so a
    // misspelled built-in shows up as a wrong fact rather than as a crash here.
    if (Builtin_Find(name, &index))
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(sizeof...(Args)), index, pointers);
    return result;
}
// Hands the built-in the caller's own value, where Call builds a new one from each argument. The
// parameter is a non-const reference, so constants need a named Value first, as viewZero does in
// ReportStart.
Value Call1(const char* name, Value& arg)
{
    int32_t index = -1;
    Value result;
    RValue* pointers[] = {arg.get()};
    if (Builtin_Find(name, &index)) Builtin_Call(nullptr, nullptr, result.get(), 1, index, pointers);
    return result;
}
Value Call2(const char* name, Value& a, Value& b)
{
    int32_t index = -1;
    Value result;
    RValue* pointers[] = {a.get(), b.get()};
    if (Builtin_Find(name, &index)) Builtin_Call(nullptr, nullptr, result.get(), 2, index, pointers);
    return result;
}

// target.row, or "unset" where the target has no such variable.
std::string Read(Value target, const OVCVarRow& row)
{
    // Whatever is thrown while reading becomes "unset", which lets a report carry on past a panel
    // that lacks the variable, such as the ALU without a value.
    try {
        return Text(qwl::Get(target, row));
    } catch (...) {
        return "unset";
    }
}

// These three address an instance by its object index, so they also work in the report callbacks,
// which are given no self.
Value Controller() { return qwl::Target(static_cast<double>(game::OBJ_CON)); }
Value Os() { return qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)); }
Value Pane() { return qwl::Target(static_cast<double>(game::OBJ_PROGRAM_FRAME)); }

// Joins the elements of the panel's data array in index order, giving "unset" when the read throws
// and "none" when the value is no array. Element 0 is the highest bit: 999 is 1111100111 in
// binary, and the expected text has 22 zeros in front of it to make 32 digits.
std::string Bits(Value panel)
{
    Value data;
    try {
        data = qwl::Get(panel, game::row_data);
    } catch (...) {
        return "unset";
    }
    std::string bits;
    if (RValue_Kind(data.get()) != VALUE_ARRAY) return "none";
    for (int32_t i = 0; i < RefArray_Length(data->arr); ++i) bits += Text(RefArray_Element(data->arr, i));
    return bits;
}

// --- after the room starts -------------------------------------------------

std::string s_eflagsTitle;
// Takes the place of the EFLAGS panel's Create event. It reads the title before Create has run,
// which a report at the end of the run could no longer tell, and then calls the real Create so
// that the panel is still built.
void NoteEflagsTitle(CInstance* self, CInstance* other)
{
    s_eflagsTitle = Text(qwl::Member(self, game::row_title));
    game::qwl_Object_EFlags_register_Create_0(self, other);
}

// Writes one line for each fact: the first word is the key that the test passes to Fact, and the
// rest of the line is the value it compares. A changed field order here has to be matched in
// kFacts.
void ReportStart(std::FILE* out)
{
    Value con = Controller();
    // Each panel is reached through the controller variable that its spec names, and that name
    // also makes the key: the variable eax gives the fact "panel_eax" with x, y, title and value.
    for (const game::PanelSpec& spec : game::kPanels) {
        Value panel = qwl::Get(con, *spec.conVariable);
        std::fprintf(out, "panel_%s %s %s %s %s\n", spec.conVariable->name, Read(panel, game::row_x).c_str(),
                     Read(panel, game::row_y).c_str(), Read(panel, game::row_title).c_str(),
                     Read(panel, game::row_value).c_str());
    }
    std::fprintf(out, "eflags_title_in_create %s\n", s_eflagsTitle.c_str());
    std::fprintf(out, "con_depth %s\n", Read(con, game::row_depth).c_str());

    Value map = qwl::Global(game::row_port_to_in_devices);
    Value keys = Call1("ds_map_keys_to_array", map);
    // The map's own order is its buckets'; the keys are compared as a set.
    std::set<std::string> keySet;
    for (int32_t i = 0; i < RefArray_Length(keys->arr); ++i) keySet.insert(Text(RefArray_Element(keys->arr, i)));
    std::string keyList;
    // Each key is followed by a space, the last one too, which is why the expected text is "0 1 "
    // with a blank at its end.
    for (const std::string& key : keySet) keyList += key + " ";
    std::fprintf(out, "port_keys %s\n", keyList.c_str());
    for (double port : {0.0, 1.0}) {
        Value key(port);
        Value record = Call2("ds_map_find_value", map, key);
        std::fprintf(out, "port_%g %s %s\n", port, Read(record, game::row_name).c_str(),
                     Read(record, game::row_value).c_str());
    }
    Value helpers = qwl::Global(game::row_immedate_size_to_helpermodes);
    // The operand size is the map's key and the value found is an array, of which only the length
    // is reported: 4, 1, 0 and 2 for the sizes 1 to 4.
    for (double size : {1.0, 2.0, 3.0, 4.0}) {
        Value key(size);
        Value modes = Call2("ds_map_find_value", helpers, key);
        std::fprintf(out, "helper_%g %s\n", size, Text(Call1("array_length", modes)).c_str());
    }

    Value table = qwl::Global(game::row_ascii_table);
    // The table is indexed directly by character code. The brackets around each entry make the one
    // for code 32, a single space, visible in the output.
    std::fprintf(out, "ascii_length %d\n", RefArray_Length(table->arr));
    for (int32_t code : {0, 10, 32, 65, 126, 127})
        std::fprintf(out, "ascii_%d [%s]\n", code, Text(RefArray_Element(table->arr, code)).c_str());

    std::fprintf(out, "gui %s %s\n", Text(Call("display_get_gui_width")).c_str(),
                 Text(Call("display_get_gui_height")).c_str());
    Value surface;
    // The application surface is a variable of the runner and not of an instance, so it is read by
    // its id through the built-in variables, with no array index.
    BuiltinVar_Get(nullptr, game::row_application_surface.id, ARRAY_INDEX_NO_INDEX, surface.get());
    std::fprintf(out, "surface %s %s\n", Text(Call1("surface_get_width", surface)).c_str(),
                 Text(Call1("surface_get_height", surface)).c_str());
    std::fprintf(out, "window %s %s\n", Text(Call("window_get_width")).c_str(),
                 Text(Call("window_get_height")).c_str());
    std::fprintf(out, "display %s %s\n", Text(Call("display_get_width")).c_str(),
                 Text(Call("display_get_height")).c_str());
    Value viewZero(0.0);
    Value camera = Call1("view_get_camera", viewZero);
    // Prints 1 when view 0 uses the very camera that the controller keeps in its own variable, and
    // 0 when the two differ.
    std::fprintf(out, "camera_bound %d\n", RValue_Equals(camera.get(), qwl::Get(con, game::row_camera).get()));

    // Value and bits are stored separately in a panel, so both are reported: for ESP and EBP the
    // 32 digits have to spell the same 999 that the value holds.
    for (const OVCVarRow* row : {&game::row_esp, &game::row_ebp, &game::row_eax}) {
        Value panel = qwl::Get(con, *row);
        std::fprintf(out, "stack_%s %s %s\n", row->name, Read(panel, game::row_value).c_str(), Bits(panel).c_str());
    }
    Value os = Os();
    std::fprintf(out, "memory_map %s %s %s %s %s\n", Read(os, game::row_end_of_textsection).c_str(),
                 Read(os, game::row_end_of_datasection).c_str(), Read(os, game::row_end_of_bss).c_str(),
                 Read(os, game::row_end_of_stackandheap).c_str(), Read(os, game::row_end_of_displaybuffer).c_str());
    Value macros = qwl::Get(os, game::row_macros_array);
    std::fprintf(out, "os_pane %s %s %s\n", Read(os, game::row_pane_open).c_str(),
                 Read(os, game::row_macromaker_macroname).c_str(), Text(Call1("ds_list_size", macros)).c_str());
    Value pane = Pane();
    std::fprintf(out, "system_pane %s %s %s\n", Read(pane, game::row_frame_y).c_str(),
                 Read(pane, game::row_errorlog_string).c_str(), Read(pane, game::row_depth).c_str());
}

TEST(ControllerStart, TheRoomStartBuildsTheMachine)
{
    // The replacement goes in during setup, before the game creates its instances. Installed any
    // later, it would miss the Create event it is meant to watch, and the title fact would stay
    // empty.
    const game_run::Run run = game_run::RunGame(
        2, [] { game_run::Replace("qwl_Object_EFlags_register_Create_0", reinterpret_cast<void*>(NoteEflagsTitle)); },
        ReportStart);
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"panel_eax", "100 1200 EAX 0"},
        {"panel_esp", "100 1700 ESP 999"},
        {"panel_alu", "2912 928 ALU unset"},
        {"panel_eflags", "4096 1312 EFLAGS 0"},
        {"panel_ram", "100 -800 RAM unset"},
        {"panel_eip", "1456 -240 EIP 0"},
        {"panel_isbq", "160 32 ISBQ unset"},
        {"panel_ecu", "-700 -350 ECU unset"},
        {"panel_o_device", "2500 -1500 OUT unset"},
        {"panel_i_device", "-1500 1000 IN unset"},
        // The record's title replaces the PreCreate default before Create runs.
        {"eflags_title_in_create", "EFLAGS"},
        {"con_depth", "256"},
        {"port_keys", "0 1 "},
        {"port_0", "KB_Last_Char_ASCII 0"},
        {"port_1", "8_Direction_DPAD 0"},
        {"helper_1", "4"},
        {"helper_2", "1"},
        {"helper_3", "0"},
        {"helper_4", "2"},
        {"ascii_length", "128"},
        {"ascii_0", "[NUL]"},
        {"ascii_10", "[LF]"},
        {"ascii_32", "[ ]"},
        {"ascii_65", "[A]"},
        {"ascii_126", "[~]"},
        {"ascii_127", "[DEL]"},
        {"gui", "5464 3072"},
        {"surface", "5464 3072"},
        // The display is pinned at 1920 x 1080: the window takes half of each.
        {"window", "960 540"},
        {"display", "1920 1080"},
        {"camera_bound", "1"},
        {"stack_esp", "999 00000000000000000000001111100111"},
        {"stack_ebp", "999 00000000000000000000001111100111"},
        {"stack_eax", "0 00000000000000000000000000000000"},
        {"memory_map", "399 499 599 999 1399"},
        {"os_pane", "0 mymacro 0"},
        {"system_pane", "2712 Log 20"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
    // The positions of these two panels are not compared. One line for each key makes the sum 2,
    // so a panel dropped from kPanels still fails the test.
    EXPECT_EQ(run.facts.count("panel_ebx") + run.facts.count("panel_edi"), 2u);
}

// --- the processor's pace ---------------------------------------------------

// A stand-in processor step: counts, stops after a set number of
// instructions, and ends a single step as the real one does.
int64_t s_calls = 0;
int64_t s_haltAfter = -1;  // -1: never halts (a jump to itself)
int64_t s_slowUs = 0;      // each instruction takes this long
// One entry for each frame in which the processor ran, written as tick:instructions, such as "3:1"
// for one instruction at tick 3.
std::vector<std::string> s_ticks;
RValue* CountingInterpret(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    ++s_calls;
    const auto start = std::chrono::steady_clock::now();
    // Spins instead of sleeping, since a sleep of a few microseconds can last far longer than
    // asked. With s_slowUs at 0 the condition is false at once and the step costs next to nothing.
    while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(s_slowUs)) {
    }
    // The count runs over the whole run and not per frame. With s_haltAfter at 1000, the
    // thousandth call clears running, and the controller has to notice that in the middle of its
    // loop.
    if (s_haltAfter >= 0 && s_calls >= s_haltAfter) qwl::StoreMember(self, game::row_running, Value(false));
    // Both flags are cleared together. If stop_after_step stayed set, the next ordinary run would
    // also end after its first instruction.
    if (RValue_ToBool(qwl::Member(self, game::row_stop_after_step))) {
        qwl::StoreMember(self, game::row_running, Value(false));
        qwl::StoreMember(self, game::row_stop_after_step, Value(false));
    }
    RValue_InitUndefined(result);
    return result;
}

// Runs before the controller's Step of each frame (1 first), then the real Step.
std::function<void(int32_t frame, CInstance* con)> s_beforeStep;
int32_t s_frame = 0;
// Wraps the real Step event: counts the frame, lets the test's hook change the state or send
// input, runs Step, and notes how many instructions that took. Since the hook comes first, what it
// stores in a frame already applies to that frame's Step.
void SteppedController(CInstance* self, CInstance* other)
{
    ++s_frame;
    if (s_beforeStep) s_beforeStep(s_frame, self);
    // Taken after the hook, because a hook may set s_calls back to 0, as the Execute and Step test
    // does. Taken earlier, the difference would be wrong in that frame.
    const int64_t before = s_calls;
    game::qwl_Object_con_Step_0(self, other);
    // The tick is read after Step, so the entry carries the tick that Step itself left behind.
    // Frames without an instruction add no entry.
    if (s_calls != before)
        s_ticks.push_back(Text(qwl::Member(self, game::row_tick)) + ":" + std::to_string(s_calls - before));
}

void CountingSetup(std::function<void(int32_t, CInstance*)> before)
{
    s_beforeStep = std::move(before);
    game_run::Replace("qwl_Script_interpret", reinterpret_cast<void*>(CountingInterpret));
    game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(SteppedController));
}

void ReportTicks(std::FILE* out)
{
    std::string ticks;
    // Every entry ends in a space, so the expected strings in the cases do too. If no frame ran an
    // instruction, the fact is the empty string.
    for (const std::string& tick : s_ticks) ticks += tick + " ";
    std::fprintf(out, "ticks %s\n", ticks.c_str());
    std::fprintf(out, "calls %lld\n", static_cast<long long>(s_calls));
    std::fprintf(out, "running %s\n", Text(qwl::Get(Controller(), game::row_running)).c_str());
}

// One setting of the controller and the ticks it should produce. slowUs stands last so that rows
// may leave it out, which makes it 0.
struct PaceCase {
    const char* name;
    double interval;
    double stepsPerFrame;
    bool overclock;
    bool stopAfterStep;
    int64_t haltAfter;
    uint64_t frames;
    const char* ticks;  // tick:instructions of every frame that ran any
    int64_t slowUs;     // the time each instruction takes
};

TEST(ControllerPace, TheProcessorRunsAtThePaceOfIntervalStepsPerFrameAndOverclock)
{
    // Ticks count from 1, one for each frame. At interval 3, thirteen frames therefore run at 3,
    // 6, 9 and 12. A fractional steps value is cut, so 2.95 gives two instructions at each of the
    // ticks 2 and 4. The last case needs about 80 ms in its single frame (9999 times 8
    // microseconds), so a limit by elapsed time would cut it short.
    const PaceCase kCases[] = {
        {"interval 3 runs every third tick", 3, 1, false, false, -1, 13, "3:1 6:1 9:1 12:1 "},
        {"stepsperframe 2.95 gives 2", 2, 2.95, false, false, -1, 5, "2:2 4:2 "},
        {"stepsperframe 0.5 gives none", 1, 0.5, false, false, -1, 5, ""},
        {"a negative stepsperframe gives none", 1, -3, false, false, -1, 5, ""},
        // Step: one instruction on the next multiple of interval, overclock or not.
        {"Step with overclock", 100, 5, true, true, -1, 8, "100:1 "},
        {"Step at interval 3", 3, 5, false, true, -1, 12, "3:1 "},
        // Overclock runs a program that halts to its end within one step.
        {"overclock to the halt", 1, 1, true, false, 1000, 4, "1:1000 "},
        // Every one of the steps a frame asks for runs, however long they take.
        {"9999 slow instructions", 1, 9999, false, false, -1, 1, "1:9999 ", 8},
    };
    for (const PaceCase& c : kCases) {
        const game_run::Run run = game_run::RunGame(
            c.frames,
            [&c] {
                // The setup runs in the child process of this case, so s_calls, s_frame and
                // s_ticks start fresh there and need no reset between the cases.
                s_haltAfter = c.haltAfter;
                s_slowUs = c.slowUs;
                CountingSetup([&c](int32_t frame, CInstance* con) {
                    // The state is set once, before the first Step. Setting it again in later
                    // frames would arm stop_after_step anew after each single step. With the tick
                    // moved to 94, the sixth frame reaches 100, and the two frames after it show
                    // that nothing more runs.
                    if (frame != 1) return;
                    // Near the slowest setting's run step, so the run stays short.
                    if (c.interval == 100) qwl::StoreMember(con, game::row_tick, Value(94.0));
                    qwl::StoreMember(con, game::row_interval, Value(c.interval));
                    qwl::SetGlobal(game::row_stepsperframe, Value(c.stepsPerFrame));
                    qwl::StoreMember(con, game::row_overclock, Value(c.overclock));
                    qwl::StoreMember(con, game::row_stop_after_step, Value(c.stopAfterStep));
                    qwl::StoreMember(con, game::row_running, Value(true));
                });
            },
            ReportTicks);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(run.Fact("ticks"), c.ticks) << c.name;
    }
}

// A program that never stops, with overclock on: every frame ends, each
// running at most the budget, and the run goes on in the next frame.
TEST(ControllerPace, OverclockOnAProgramThatNeverStopsLeavesEveryFrameItsEnd)
{
    const game_run::Run run = game_run::RunGame(
        3,
        [] {
            s_haltAfter = -1;
            CountingSetup([](int32_t frame, CInstance* con) {
                if (frame != 1) return;
                qwl::StoreMember(con, game::row_interval, Value(1.0));
                qwl::StoreMember(con, game::row_overclock, Value(true));
                qwl::StoreMember(con, game::row_running, Value(true));
            });
        },
        ReportTicks);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("running"), "true");
    std::vector<std::string> frames;
    std::stringstream ticks(run.Fact("ticks"));
    // Splits the fact at its spaces, so "1:N 2:N 3:N" gives three entries. Exactly three are
    // required, because a frame without any instruction would leave no entry at all.
    for (std::string frame; ticks >> frame;) frames.push_back(frame);
    ASSERT_EQ(frames.size(), 3u) << run.Fact("ticks");
    for (const std::string& frame : frames) {
        // Takes the number behind the colon. It is checked against a range and not an exact value:
        // above 0 shows that the frame made progress, and the budget is its upper limit.
        const long long made = std::stoll(frame.substr(frame.find(':') + 1));
        EXPECT_GT(made, 0) << frame;
        EXPECT_LE(made, game::kRunStepBudget) << frame;
    }
}

TEST(ControllerPace, StepsPerRunStepCutsTowardZero)
{
    const struct {
        double steps;
        // NaN and 1e300 have no int64_t value, and converting them directly is undefined in C++,
        // so they have to be settled before the cast: to 0 and to the budget. The case 9999 also
        // shows that the budget does not cut an ordinary large setting.
        int64_t made;
    } kCases[] = {{1, 1}, {2.95, 2}, {0.5, 0}, {0, 0}, {-3, 0}, {9999, 9999}, {NAN, 0}, {1e300, game::kRunStepBudget}};
    for (const auto& c : kCases) EXPECT_EQ(game::StepsPerRunStep(c.steps), c.made) << c.steps;
}

// --- shortcuts and input devices ---------------------------------------------

int32_t s_saves = 0;
int32_t s_savesAs = 0;
std::string s_savedName;
// Stands in for saving under a known name. It counts the call and keeps its first argument, so the
// test can see that the program's name was passed on.
RValue* CountingSave(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    ++s_saves;
    s_savedName = argc > 0 ? Text(args[0]) : "";
    RValue_InitUndefined(result);
    return result;
}
RValue* CountingSaveAs(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    ++s_savesAs;
    RValue_InitUndefined(result);
    return result;
}

// The virtual-key code of Ctrl. Letter keys are passed by the code of their capital, so 'S' and
// 'O' can be written as characters.
constexpr int32_t kControl = 17;

// Ctrl+S saves under a new name while the program has none, else under its
// name; Ctrl+O switches overclock; S or O alone do nothing.
TEST(ControllerInput, ControlShortcutsSaveAndSwitchOverclock)
{
    const game_run::Run run = game_run::RunGame(
        12,
        [] {
            game_run::Replace("qwl_Script_save_program", reinterpret_cast<void*>(CountingSave));
            game_run::Replace("qwl_Script_save_program_as", reinterpret_cast<void*>(CountingSaveAs));
            CountingSetup([](int32_t frame, CInstance* con) {
                // Events handed over in one frame are seen in the next.
                switch (frame) {
                case 1: IO_KeyDownEvent('S', 0, false); break;  // S alone
                case 2: IO_KeyUpEvent('S', 0); break;
                case 3:
                    // Ctrl goes down here and is not released again in this run, so each later
                    // press of S or O counts as a shortcut.
                    IO_KeyDownEvent(kControl, 4, false);
                    IO_KeyDownEvent('S', 4, false);
                    break;
                case 4: IO_KeyUpEvent('S', 4); break;
                case 5:
                    // The name is stored before the second Ctrl+S arrives, so this press has to
                    // take the save_program path, while the one in frame 3 took save_program_as.
                    qwl::StoreMember(con, game::row_save_as_name, Value("myprogram"));
                    IO_KeyDownEvent('S', 4, false);
                    break;
                case 6:
                    IO_KeyUpEvent('S', 4);
                    IO_KeyDownEvent('O', 4, false);
                    break;
                // The key has to come up before frame 8 presses it again; otherwise the second O
                // would be a key held down and not a new press.
                case 7: IO_KeyUpEvent('O', 4); break;
                case 8:
                    // Written while the game runs, since the second Ctrl+O switches overclock back
                    // and the final report could not tell one switch from none.
                    std::fprintf(game_run::s_facts, "overclock_once %s\n",
                                 Text(qwl::Member(con, game::row_overclock)).c_str());
                    IO_KeyDownEvent('O', 4, false);
                    break;
                case 9: IO_KeyUpEvent('O', 4); break;
                default: break;
                }
            });
        },
        [](std::FILE* out) {
            // The order is saves under a new name, plain saves, and the name. A save caused by the
            // lone S of frame 1 would make the first number 2, since no name was set by then.
            std::fprintf(out, "saves %d %d %s\n", s_savesAs, s_saves, s_savedName.c_str());
            std::fprintf(out, "overclock_twice %s\n", Text(qwl::Get(Controller(), game::row_overclock)).c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("saves"), "1 1 myprogram");
    EXPECT_EQ(run.Fact("overclock_once"), "true");
    EXPECT_EQ(run.Fact("overclock_twice"), "false");
}

TEST(ControllerInput, DirectionPadTable)
{
    // right, left, up, down -> value
    const struct {
        // The values go counterclockwise from right in steps of 45 degrees: right is 1, up 3, left
        // 5, down 7, with the diagonals between them, and 0 means no direction. Right, left and up
        // together leave only up, which is 3.
        bool right, left, up, down;
        int32_t value;
    } kCases[] = {
        {false, false, false, false, 0},
        {true, false, false, false, 1},
        {true, false, true, false, 2},
        {false, false, true, false, 3},
        {false, true, true, false, 4},
        {false, true, false, false, 5},
        {false, true, false, true, 6},
        {false, false, false, true, 7},
        {true, false, false, true, 8},
        // Opposite keys cancel.
        {true, true, true, false, 3},
        {true, true, true, true, 0},
        {false, true, true, true, 5},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(game::DirectionPadValue(c.right, c.left, c.up, c.down), c.value)
            << c.right << c.left << c.up << c.down;
}

// Typed characters reach port 0 as their code, or -1 where the table holds a
// mnemonic or nothing; the arrow keys held reach port 1 in every step.
TEST(ControllerInput, TheKeyboardAndTheArrowKeysFeedThePorts)
{
    const game_run::Run run = game_run::RunGame(
        9,
        [] {
            CountingSetup([](int32_t frame, CInstance*) {
                // Writes both ports under a key that carries the frame number. It runs ahead of
                // the frame's input and Step, so ports_3 shows what the Step of frame 2 left
                // behind.
                const auto note = [frame] {
                    Value map = qwl::Global(game::row_port_to_in_devices);
                    std::string values;
                    for (double port : {0.0, 1.0}) {
                        Value key(port);
                        values += " " + Text(qwl::Get(Call2("ds_map_find_value", map, key), game::row_value));
                    }
                    std::fprintf(game_run::s_facts, "ports_%d%s\n", frame, values.c_str());
                };
                note();
                switch (frame) {
                case 1:
                    // A key press and its character are separate events. The key code is 'A' both
                    // here and in frame 3, while the characters differ, which is why port 0 shows
                    // 65 first and 97 later.
                    IO_KeyDownEvent('A', 1, false);
                    IO_CharEvent('A');
                    IO_KeyDownEvent(37, 0, false);  // Left
                    IO_KeyDownEvent(38, 0, false);  // Up
                    break;
                case 3:
                    IO_KeyUpEvent('A', 1);
                    IO_KeyDownEvent('A', 0, false);
                    IO_CharEvent('a');
                    IO_KeyDownEvent(39, 0, false);  // Right cancels Left
                    break;
                case 5:
                    // All three arrows come up, which takes port 1 back to 0. The newline is code
                    // 10, where the table holds the mnemonic LF, so port 0 gets -1.
                    IO_KeyUpEvent(37, 0);
                    IO_KeyUpEvent(38, 0);
                    IO_KeyUpEvent(39, 0);
                    IO_KeyDownEvent(13, 0, false);
                    IO_CharEvent('\n');
                    break;
                case 7:
                    // Code 233 lies beyond the table's 128 entries, the other way for a character
                    // to end up as -1.
                    IO_CharEvent(0xE9);
                    IO_KeyDownEvent(69, 0, false);
                    break;
                default: break;
                }
            });
        },
        nullptr);
    ASSERT_EQ(run.status, 0) << run.output;
    // The ports as con Step leaves them one frame after the input.
    EXPECT_EQ(run.Fact("ports_3"), "65 4");
    EXPECT_EQ(run.Fact("ports_5"), "97 3");
    EXPECT_EQ(run.Fact("ports_7"), "-1 0");
    EXPECT_EQ(run.Fact("ports_9"), "-1 0");
}

// --- the System pane -----------------------------------------------------------

TEST(SystemPane, SpeedSliderAndLevelBar)
{
    // The slider runs from x 32 to 32 + 2846 / 3, about 980.7. Its middle, about 506.3, gives 25
    // and not the 50.5 of a straight line, so the interval falls faster near the slow end. The
    // level bar runs the other way: interval 100 is level 1, and interval 1 is level 100.
    const double fw = 2846;  // the code pane's edge at 2910
    const struct {
        double mouseX;
        double interval;
    } kCases[] = {
        {32, 100},          // left edge: the slowest
        {32 + fw / 3, 1},   // right edge: every step
        {32 + fw / 6, 25},  // the middle
        {0, 100},           // clamped
        {32 + fw, 1},       // clamped
    };
    for (const auto& c : kCases) EXPECT_EQ(game::SpeedSliderInterval(c.mouseX, fw), c.interval) << c.mouseX;
    EXPECT_EQ(game::SpeedLevel(25), 58);
    EXPECT_EQ(game::SpeedLevel(100), 1);
    EXPECT_EQ(game::SpeedLevel(1), 100);
}

// A window point for a GUI point: the window-to-GUI mapping is a scale and an offset.
void PressAt(double guiX, double guiY)
{
    // Two sample points give the mapping: the image of (0, 0) is the offset, and the difference to
    // that of (100, 100), divided by 100, is the GUI units per window pixel. Inverting it gives
    // the pixel. With a 960 wide window over a 5464 wide GUI and no offset, a pixel is about 5.69
    // units, so x 269 becomes pixel 47. The window needs its final size by then, or the click
    // lands elsewhere.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    const auto x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    const auto y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
    // The pointer is moved before the button goes down, so the press and the pointer's position
    // agree when the game reads them.
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
// Works out the pixel again from the mapping at the time of release, then sends only the button's
// up event.
void ReleaseAt(double guiX, double guiY)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    const auto x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    const auto y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
    IO_MouseUpEvent(1, x, y);
}

// At frame_y 2712 the first button row spans y 2821.2 to 2894; Execute x 32
// to 506, Step x 553 to 1028 (C = 474.3).
constexpr double kRowY = 2857;
// Both x values lie in the middle of their button, about 237 units from either side, far more than
// the few units lost by rounding to a whole window pixel.
constexpr double kExecuteX = 269;
constexpr double kStepX = 790;

TEST(SystemPane, ExecuteTogglesRunningAndStepRunsOneInstruction)
{
    const game_run::Run run = game_run::RunGame(
        24,
        [] {
            s_haltAfter = -1;
            CountingSetup([](int32_t frame, CInstance* con) {
                const auto note = [&](const char* what) {
                    std::fprintf(
                        game_run::s_facts, "%s %s %s %lld\n", what, Text(qwl::Member(con, game::row_running)).c_str(),
                        Text(qwl::Get(Pane(), game::row_errorlog_string)).c_str(), static_cast<long long>(s_calls));
                };
                switch (frame) {
                // The window takes its size in the first frames: the clicks come after.
                case 1:
                    qwl::StoreMember(con, game::row_interval, Value(1.0));
                    // An old fault message is put in first. Without it, finding "Log" after the
                    // click would not show that Execute had reset anything.
                    qwl::Set(Pane(), game::row_errorlog_string, Value("ALU Error."));
                    break;
                // A click is a press in one frame and a release in the next, and the result is
                // read two frames after the release, when the game has had time to react.
                case 4: PressAt(kExecuteX, kRowY); break;
                case 5: ReleaseAt(kExecuteX, kRowY); break;
                case 7:
                    note("after_execute");
                    PressAt(kExecuteX, kRowY);
                    break;
                case 8: ReleaseAt(kExecuteX, kRowY); break;
                case 10:
                    note("after_stop");
                    // The free run after Execute has already counted many instructions. Starting
                    // again from 0 makes the number in after_step the instructions of the Step
                    // button alone.
                    s_calls = 0;
                    PressAt(kStepX, kRowY);
                    break;
                case 11: ReleaseAt(kStepX, kRowY); break;
                // Twelve frames pass after the release. At interval 1 a processor still running
                // would add instructions in them, so a count of 1 shows that it did stop.
                case 23: note("after_step"); break;
                default: break;
                }
            });
        },
        nullptr);
    ASSERT_EQ(run.status, 0) << run.output;
    // Execute starts the processor and resets the Log; STOP stops it.
    EXPECT_EQ(run.Fact("after_execute").substr(0, 9), "true Log ");
    // Only the start of the fact is compared, because the instruction count behind it is not what
    // is being tested: "false Log " is 10 characters long, and "true Log " is 9.
    EXPECT_EQ(run.Fact("after_stop").substr(0, 10), "false Log ");
    // Step: exactly one instruction, then stopped.
    EXPECT_EQ(run.Fact("after_step"), "false Log 1");
}

}  // namespace controller_test

namespace controller_test {

// What the pane hands draw_text_ext: position, text and wrap width.
BuiltinRoutine s_drawTextExt = nullptr;
std::string s_logDrawn;
// Keeps only the latest call, so the test counts on the Log box being the last text that a frame
// draws through this routine. Calls with fewer than five arguments are not noted, since args[4]
// would lie past their end, but every call still goes on to the real routine.
void SpyDrawTextExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 5) s_logDrawn = Text(&args[0]) + " " + Text(&args[1]) + " [" + Text(&args[2]) + "] " + Text(&args[4]);
    s_drawTextExt(result, self, other, argc, args);
}

// The Log box shows the latest fault message, wrapped at 0.35 of the pane's width.
TEST(SystemPane, TheLogBoxShowsTheLatestMessage)
{
    const game_run::Run run = game_run::RunGame(
        4,
        [] {
            CountingSetup([](int32_t frame, CInstance*) {
                if (frame == 1) {
                    int32_t index = -1;
                    Builtin_Find("draw_text_ext", &index);
                    const char* name = nullptr;
                    int32_t argumentCount = 0;
                    // The original routine has to be fetched before the table entry is replaced.
                    // In the other order the spy would find itself there and call itself without
                    // end.
                    Builtin_GetInfo(index, &name, &s_drawTextExt, &argumentCount);
                    Builtin_Replace("draw_text_ext", SpyDrawTextExt);
                }
                // This hook runs ahead of the frame's own drawing, so it sees what frame 1 drew.
                // The message set in frame 3 is then picked up by the report after the run.
                if (frame == 2) std::fprintf(game_run::s_facts, "log_at_start %s\n", s_logDrawn.c_str());
                if (frame == 3) qwl::Set(Pane(), game::row_errorlog_string, Value("Stack Overflow Error."));
            });
        },
        [](std::FILE* out) { std::fprintf(out, "log_later %s\n", s_logDrawn.c_str()); });
    ASSERT_EQ(run.status, 0) << run.output;
    // fw = 2910 - 64 = 2846; the box's text at (46 + fw / 2, 2712 + 10 + A), A = 0.3 * 364.
    EXPECT_EQ(run.Fact("log_at_start"), "1469 2831.2 [Log] 996.1");
    // The last number is the wrap width, 0.35 * 2846 = 996.1. Only the text differs from the fact
    // above, since a new message must not move or resize the box.
    EXPECT_EQ(run.Fact("log_later"), "1469 2831.2 [Stack Overflow Error.] 996.1");
}

}  // namespace controller_test

namespace controller_test {

// Reset EIP clears the EIP panel's value and bits and leaves the run alone;
// the tab opens the pane to 1840 (pulling the code pane's edge into
// 3000..6000) and lowers it to 2696 from there.
TEST(SystemPane, ResetEipAndTheSystemTab)
{
    const game_run::Run run = game_run::RunGame(
        14,
        [] {
            s_haltAfter = -1;
            CountingSetup([](int32_t frame, CInstance* con) {
                // Writes the EIP panel's value and bits, the running flag, the pane's top edge and
                // the code pane's edge in one line, so each step also shows that the other parts
                // stayed as they were.
                const auto note = [&](const char* what) {
                    Value eip = qwl::Get(Controller(), game::row_eip);
                    std::fprintf(
                        game_run::s_facts, "%s %s %s %s %s %s\n", what, Text(qwl::Get(eip, game::row_value)).c_str(),
                        Bits(eip).c_str(), Text(qwl::Member(con, game::row_running)).c_str(),
                        Text(qwl::Get(Pane(), game::row_frame_y)).c_str(),
                        Read(qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME)), game::row_frame_x).c_str());
                };
                switch (frame) {
                case 1: {
                    Value eip = qwl::Get(Controller(), game::row_eip);
                    // A value other than 0 makes the reset visible. The interval of 100 keeps the
                    // processor from running in these 14 frames, so only the button can change
                    // EIP, while running is set to show that the reset leaves it alone.
                    qwl::Set(eip, game::row_value, Value(6.0));
                    qwl::StoreMember(con, game::row_interval, Value(100.0));
                    qwl::StoreMember(con, game::row_running, Value(true));
                    break;
                }
                case 4: PressAt(kExecuteX, 2948); break;  // Reset EIP: the second row
                case 5: ReleaseAt(kExecuteX, 2948); break;
                case 7:
                    note("after_reset");
                    // The tab lies 66 below the pane's top edge, here at 2778. Once the pane has
                    // opened to 1840, the tab has moved with it, so the next click goes to 1906.
                    PressAt(140, 2712 + 66);  // the tab at the pane's start
                    break;
                case 8: ReleaseAt(140, 2712 + 66); break;
                case 10:
                    note("after_open");
                    PressAt(295, 1840 + 66);  // the tab's point, now at 1840
                    break;
                case 11: ReleaseAt(295, 1840 + 66); break;
                case 13: note("after_lower"); break;
                default: break;
                }
            });
        },
        nullptr);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string zeros(32, '0');
    EXPECT_EQ(run.Fact("after_reset"), "0 " + zeros + " true 2712 2910");
    // The code pane's edge at 2910 lies below the permitted 3000 and is raised to it. Lowering the
    // pane does not bring the old edge back, and the pane comes to rest at 2696, not at the 2712
    // it started from.
    EXPECT_EQ(run.Fact("after_open"), "0 " + zeros + " true 1840 3000");
    EXPECT_EQ(run.Fact("after_lower"), "0 " + zeros + " true 2696 3000");
}

}  // namespace controller_test
