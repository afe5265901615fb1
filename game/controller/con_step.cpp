// The controller's Step event: the step counter and blink phase, the Ctrl+S
// and Ctrl+O shortcuts, the processor run at the pace of `interval`,
// `stepsperframe` and overclock, and the two input devices.
#include <chrono>
#include <cmath>

#include "game/controller/controller.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/input/input_builtins.h"

namespace game {

namespace {

using qwl::Value;

constexpr uint32_t kKeyAny = 1;
constexpr uint32_t kKeyControl = 17;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;
constexpr double kKeyO = 79;
constexpr double kKeyS = 83;

bool Flag(CInstance* self, const OVCVarRow& row) { return RValue_ToBool(qwl::Member(self, row)); }
double Number(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }

// a mod b is 0 under the runner's tolerance for number comparisons.
bool IsMultiple(double a, double b) { return std::fabs(std::fmod(a, b)) <= g_MathEpsilon; }

bool KeyPressed(CInstance* self, CInstance* other, double key)
{
    Value code(key), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_keyboard_check_pressed, code);
    return RValue_ToBool(pressed.get());
}

void CallScript(CInstance* self, CInstance* other, int32_t row, int32_t argc = 0, RValue** args = nullptr)
{
    Value ignored;
    ScriptRow_Routine(row)(self, other, ignored.get(), argc, args);
}

// The record of the port map at that port.
Value PortRecord(CInstance* self, CInstance* other, double port)
{
    Value map = qwl::Global(row_port_to_in_devices), key(port), record;
    qwl::CallBuiltin(self, other, record.get(), ref_ds_map_find_value, map, key);
    return record;
}

void StepCounterAndBlink(CInstance* self)
{
    qwl::StoreMember(self, row_tick, Value(Number(self, row_tick) + 1));
    if (IsMultiple(Number(self, row_tick), 200)) {
        qwl::StoreMember(self, row_tick, Value(1.0));
        Value alternator = qwl::Global(row_alternator);
        qwl::SetGlobal(row_alternator, Value(!RValue_ToBool(alternator.get())));
    }
}

void Shortcuts(CInstance* self, CInstance* other)
{
    if (!IO_KeyboardCheck(kKeyControl)) return;
    if (KeyPressed(self, other, kKeyS)) {
        const RValue* name = qwl::Member(self, row_save_as_name);
        if (RValue_Equals(name, &GameString(STRINGS_CON, str_con::empty))) {
            CallScript(self, other, SCRIPT_SAVE_PROGRAM_AS);
        } else {
            Value stored(*name);
            RValue* args[] = {stored.get()};
            CallScript(self, other, SCRIPT_SAVE_PROGRAM, 1, args);
        }
    }
    if (KeyPressed(self, other, kKeyO)) qwl::StoreMember(self, row_overclock, Value(!Flag(self, row_overclock)));
}

// Runs the processor: `stepsperframe` instructions, then with overclock on
// until the processor stops, or until the overclock budget of this frame is
// spent.
void Run(CInstance* self, CInstance* other)
{
    if (!Flag(self, row_running) || !IsMultiple(Number(self, row_tick), Number(self, row_interval))) return;
    const Value perFrame = qwl::Global(row_stepsperframe);
    const int64_t steps = StepsPerRunStep(RValue_AsReal(perFrame.get()));
    for (int64_t i = 0; i < steps && Flag(self, row_running); ++i) CallScript(self, other, SCRIPT_INTERPRET);
    if (!Flag(self, row_overclock)) return;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t made = 0; Flag(self, row_running) && made < kRunStepBudget; ++made) {
        // The clock is read once every 1024 instructions.
        if ((made & 1023) == 1023) {
            const auto spent = std::chrono::steady_clock::now() - start;
            if (std::chrono::duration_cast<std::chrono::microseconds>(spent).count() >= kRunTimeBudgetUs) break;
        }
        CallScript(self, other, SCRIPT_INTERPRET);
    }
}

void KeyboardDevice(CInstance* self, CInstance* other)
{
    if (!KeyPressed(self, other, kKeyAny)) return;
    Value table = qwl::Global(row_ascii_table);
    Value predicate(*qwl::Member(self, row_asciiCMP));
    Value index;
    qwl::CallBuiltin(self, other, index.get(), ref_array_find_index, table, predicate);
    qwl::Set(PortRecord(self, other, 0), row_value, index);
}

void DirectionPad(CInstance* self, CInstance* other)
{
    const int32_t value = DirectionPadValue(IO_KeyboardCheck(kKeyRight), IO_KeyboardCheck(kKeyLeft),
                                            IO_KeyboardCheck(kKeyUp), IO_KeyboardCheck(kKeyDown));
    qwl::Set(PortRecord(self, other, 1), row_value, Value(static_cast<double>(value)));
}

}  // namespace

int32_t DirectionPadValue(bool right, bool left, bool up, bool down)
{
    const int32_t dx = static_cast<int32_t>(right) - static_cast<int32_t>(left);
    const int32_t dy = static_cast<int32_t>(up) - static_cast<int32_t>(down);
    // [dy + 1][dx + 1]
    static constexpr int32_t kValues[3][3] = {{6, 7, 8}, {5, 0, 1}, {4, 3, 2}};
    return kValues[dy + 1][dx + 1];
}

int64_t StepsPerRunStep(double stepsPerFrame)
{
    if (!(stepsPerFrame >= 1)) return 0;
    if (stepsPerFrame >= static_cast<double>(kRunStepBudget)) return kRunStepBudget;
    return static_cast<int64_t>(stepsPerFrame);
}

void qwl_Object_con_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_con_Step_0");
    // mouse_is_over_modrm is cleared where the code pane has read it (the
    // end of its Draw GUI), not here: the pane reads it after this step.
    ConStep_CameraAndSelection(self, other);
    StepCounterAndBlink(self);
    Shortcuts(self, other);
    Run(self, other);
    KeyboardDevice(self, other);
    DirectionPad(self, other);
}

}  // namespace game
