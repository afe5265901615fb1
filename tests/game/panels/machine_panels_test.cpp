// The effects, the flags register, the arithmetic unit, the control unit and
// the prefetch queue in a running game.
#include <string>
#include <vector>

#include "runner/core/object/struct_building.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/game/panels/panel_run.h"

namespace machine_panels_test {

using namespace panel_run;

// Runs a builtin by name with null self and other, so it suits builtins that take all they need as
// arguments. The argument pointers lead into the by-value vector, which must not be resized before
// the call. An unknown name gives back the untouched result instead of stopping the test.
Value Call(const char* name, std::vector<Value> args)
{
    int32_t index = -1;
    Value result;
    if (!Builtin_Find(name, &index)) return result;
    std::vector<RValue*> pointers;
    for (Value& arg : args) pointers.push_back(arg.get());
    Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(args.size()), index, pointers.data());
    return result;
}

Value ObjectTarget(game::GameObject object) { return qwl::Target(static_cast<double>(object)); }

// Used in two ways below: as a before and after difference to see what a call made, and, less one,
// as the index of the last instance for instance_find.
double Count(game::GameObject object)
{
    return RValue_AsReal(Call("instance_number", {Value(static_cast<double>(object))}).get());
}

// routine(args) with self the instance the target names.
Value RunOn(const Value& target, CompiledScriptRoutine routine, std::vector<Value> args)
{
    // The loop object is asked once and not advanced, so the routine runs for the first instance
    // the target names. With no instance the result stays as constructed.
    Value result;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (!with.Runs()) return result;
    std::vector<RValue*> pointers;
    for (Value& arg : args) pointers.push_back(arg.get());
    routine(self, other, result.get(), static_cast<int32_t>(args.size()), pointers.data());
    return result;
}

void EventOn(const Value& target, void (*event)(CInstance*, CInstance*))
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) event(self, other);
}

// A memory block of the given colours, standing where the code pane's array says.
Value NewBlock(double main, double secondary)
{
    // The empty struct is the creation call's fifth argument. The colours are stored after
    // creation, so they hold whatever the Create event leaves in those members.
    Value record;
    RValue_SetNewStruct(record.get());
    Value block = Call("instance_create_depth",
                       {Value(0.0), Value(0.0), Value(0.0), Value(static_cast<double>(game::OBJ_BLOCK)), record});
    qwl::Set(block, game::row_main_color, Value(main));
    qwl::Set(block, game::row_secondary_color, Value(secondary));
    return block;
}

void PlaceBlock(int32_t address, const Value& block)
{
    // The element is stored through the frame instance itself, because the array is its member.
    // Without a frame instance nothing is stored.
    CInstance* frame = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(frame, other, *ObjectTarget(game::OBJ_BLOCKS_FRAME).get());
    if (with.Runs()) qwl::StoreMemberElement(frame, game::row_blocks_array, address, block);
}

// Steps of an effect until it destroys itself.
int32_t Lifetime(const Value& effect, void (*step)(CInstance*, CInstance*))
{
    // Drives the step event by hand within a single frame, so the count does not depend on how
    // many frames the game runs. The step that destroys the effect is counted too. The cap of
    // 10000 lies well above the longest expected life, 3500, and keeps an effect that never ends
    // from hanging the run.
    int32_t steps = 0;
    while (RValue_ToBool(Call("instance_exists", {effect}).get()) && steps < 10000) {
        EventOn(effect, step);
        ++steps;
    }
    return steps;
}

// All the work happens in frame 3 of the run. Results are written as text facts there and compared
// after the run has ended.
TEST(MachinePanels, EffectsFollowTheHeatLevelAndFadeWithTheInterval)
{
    const game_run::Run run = RunPanels(4, [](int32_t frame, CInstance*) {
        if (frame != 3) return;
        Value con = Con(), ram = Panel(game::row_ram), eax = Panel(game::row_eax);
        // The memory panel's own size arrives with its Create: given here.
        qwl::Set(ram, game::row_width, Value(3600.0));
        // These sizes return in the expected facts: with the panel at (100, -800), 3600 x 1040
        // puts its centre at (100 + 1800, -800 + 520) = (1900, -280), where the block's pulse
        // starts.
        qwl::Set(ram, game::row_height, Value(1040.0));
        std::string gate;
        for (double heat : {0.0, 1.0, 2.0, 3.0, 4.0}) {
            qwl::SetGlobal(game::row_heatlevel, Value(heat));
            // Effects made at earlier heat levels are still alive within this frame, so the counts
            // are taken before the calls and subtracted afterwards.
            const double highlights = Count(game::OBJ_COMPONENT_HIGHLIGHT), pulses = Count(game::OBJ_PULSE_WIRE);
            const Value h = RunOn(con, game::qwl_Script_highlight_component, {eax});
            const Value p = RunOn(con, game::qwl_Script_pulse_from_to, {ram, eax});
            // One group per level: both return values, a colon, then new highlights and new
            // pulses. "00:01" at level 2 means both calls returned 0 and a pulse was made but no
            // highlight.
            gate += panel_run::Text(h) + panel_run::Text(p) + ":" +
                    std::to_string(static_cast<int>(Count(game::OBJ_COMPONENT_HIGHLIGHT) - highlights)) +
                    std::to_string(static_cast<int>(Count(game::OBJ_PULSE_WIRE) - pulses)) + " ";
        }
        Fact("gate", gate);
        // The loop ends at level 4, where neither effect is made. The checks below need both, so
        // the level goes back to 0.
        qwl::SetGlobal(game::row_heatlevel, Value(0.0));

        // A block stands for itself through the memory panel.
        Value block = NewBlock(255, 0);
        RunOn(con, game::qwl_Script_highlight_component, {block});
        RunOn(con, game::qwl_Script_pulse_from_to, {block, eax});
        // The highest index is taken as the newest instance, so this must be looked up before
        // another highlight is made.
        Value lastHighlight = Call("instance_find", {Value(static_cast<double>(game::OBJ_COMPONENT_HIGHLIGHT)),
                                                     Value(Count(game::OBJ_COMPONENT_HIGHLIGHT) - 1)});
        Value lastPulse = Call("instance_find", {Value(static_cast<double>(game::OBJ_PULSE_WIRE)),
                                                 Value(Count(game::OBJ_PULSE_WIRE) - 1)});
        Fact("block_highlight", Box(lastHighlight) + " " + Read(lastHighlight, game::row_alpha) + " " +
                                    Read(lastHighlight, game::row_depth));
        Fact("block_pulse", Read(lastPulse, game::row_or_x) + " " + Read(lastPulse, game::row_or_y) + " " +
                                Read(lastPulse, game::row_en_x) + " " + Read(lastPulse, game::row_en_y) + " " +
                                Read(lastPulse, game::row_alph) + " " + Read(lastPulse, game::row_depth));

        std::string lifetimes;
        for (double interval : {1.0, 3.0, 100.0}) {
            // The interval is set before the effects are made and stays in place while their steps
            // run, so creation and fading see the same value.
            qwl::Set(con, game::row_interval, Value(interval));
            RunOn(con, game::qwl_Script_highlight_component, {eax});
            RunOn(con, game::qwl_Script_pulse_from_to, {ram, eax});
            Value highlight = Call("instance_find", {Value(static_cast<double>(game::OBJ_COMPONENT_HIGHLIGHT)),
                                                     Value(Count(game::OBJ_COMPONENT_HIGHLIGHT) - 1)});
            Value pulse = Call("instance_find", {Value(static_cast<double>(game::OBJ_PULSE_WIRE)),
                                                 Value(Count(game::OBJ_PULSE_WIRE) - 1)});
            // Highlight first, then pulse. At interval 100 they last 1200 and 3500 steps, 12 and
            // 35 times the interval, but at 1 and 3 they stay close to 12 and 35, so the life does
            // not simply scale with small intervals.
            lifetimes += std::to_string(Lifetime(highlight, game::qwl_Object_component_highlight_Step_0)) + "/" +
                         std::to_string(Lifetime(pulse, game::qwl_Object_pulse_wire_Step_0)) + " ";
        }
        Fact("lifetimes", lifetimes);
    });
    // Checked first, with the run's output as the message, since the facts mean little if the run
    // itself failed.
    ASSERT_EQ(run.status, 0) << run.output;
    // result, then highlights and pulses made, at levels 0 to 4.
    EXPECT_EQ(run.Fact("gate"), "00:11 00:11 00:01 00:00 00:00 ");
    // The box is the memory panel's, not the block's own; the last two numbers are the highlight's
    // alpha and depth.
    EXPECT_EQ(run.Fact("block_highlight"), "100 -800 3600 1040 0.3 -550");
    // The pulse from the memory panel's centre to EAX's.
    EXPECT_EQ(run.Fact("block_pulse"), "1900 -280 325 1400 0.35 5");
    EXPECT_EQ(run.Fact("lifetimes"), "12/35 13/36 1200/3500 ");
}

}  // namespace machine_panels_test

namespace machine_panels_test {

// The frame whose drawing is captured; -1 matches none at the start. The frame callback sets it
// one frame ahead and reads the strings one frame after: set in frame 2 to 3, read in frame 4.
int32_t s_recordFrame = -1;
std::string s_chip;   // the ECU's two chip squares
std::string s_cells;  // the queue's six cells

// The fill colour of the unoutlined rectangle whose top-left corner is (x, y).
std::string FillAt(const std::vector<DrawRecord>& records, double x, double y)
{
    // The search does not stop at the first hit, so the last matching rectangle wins, the one
    // drawn on top. "none" means no such rectangle was drawn, which differs from one drawn in the
    // dark colour. The 0.01 tolerance absorbs rounding in the recorded coordinates.
    std::string colour = "none";
    for (const DrawRecord& r : records)
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && std::fabs(r.p[0] - x) < 0.01 &&
            std::fabs(r.p[1] - y) < 0.01)
            colour = std::to_string(r.colour[0]);
    return colour;
}

// Takes the place of the control unit's Draw event. The game's own routine runs in each frame, and
// recording is wrapped around it in the chosen one, so the panel behaves as usual.
void RecordedEcuDraw(CInstance* self, CInstance* other)
{
    const bool recording = s_frame == s_recordFrame;
    if (recording) DrawRecord_Start();
    game::qwl_Object_component_control_unit_Draw_0(self, other);
    if (!recording) return;
    DrawRecord_Stop();
    // At (-700, -350), 512 x 512: the chip centred on (x + 256, y + 168.96).
    const double cx = -700 + 256, cy = -350 + 512 * 0.33, side = 512.0 / 6;
    // The outer square's corner lies 85.33 left of and above the centre, at about (-529.33,
    // -266.37), the inner one's half as far, at (-486.67, -223.71). The outer colour is written
    // first.
    s_chip =
        FillAt(DrawRecord_List(), cx - side, cy - side) + " " + FillAt(DrawRecord_List(), cx - side / 2, cy - side / 2);
}

void RecordedQueueDraw(CInstance* self, CInstance* other)
{
    const bool recording = s_frame == s_recordFrame;
    if (recording) DrawRecord_Start();
    game::qwl_Object_component_ISBQ_Draw_0(self, other);
    if (!recording) return;
    DrawRecord_Stop();
    // At (160, 32), 800 x 256: cell i centred on (x + 800/7 (i + 1), y + 128).
    s_cells.clear();
    // Cells are 114.29 apart, and a cell's left edge is half of that before its centre: cell 0
    // starts at x 217.14, cell 1 at 331.43, both at y 96.
    for (int32_t i = 0; i < 6; ++i)
        s_cells += FillAt(DrawRecord_List(), 160 + (800.0 / 7) * (i + 1) - 800.0 / 14, 32 + 128 - 64) + " ";
}

std::string s_debug;
// Collects debug messages instead of printing them, each cut to 40 characters. The test asks just
// whether there were any, so the wording of an error may change.
void SpyDebug(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc > 0) s_debug += "[" + panel_run::Text(Value(args[0])).substr(0, 40) + "]";
    RValue_InitUndefined(&result);
}

std::vector<std::string> s_sounds;
// Keeps each call's arguments as one line of text and plays nothing. It returns the real number 0,
// so the caller still gets a value.
void SpyPlaySound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::string call;
    for (int32_t i = 0; i < argc; ++i) call += (i ? " " : "") + panel_run::Text(Value(args[i]));
    s_sounds.push_back(call);
    RValue_InitReal(&result, 0);
}

// Calls instance_destroy with no arguments and the instance as self, which is what the builtin
// then destroys. Values elsewhere that name the instance are left alone, and the tests rely on
// that to leave stale entries behind.
void Destroy(const Value& instance)
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *instance.get());
    int32_t index = -1;
    Value ignored;
    if (with.Runs() && Builtin_Find("instance_destroy", &index))
        Builtin_Call(self, other, ignored.get(), 0, index, nullptr);
}

// The text shows the stored type as well: a flag reads "0" as created, and "true" or "false" once
// it has been clicked.
std::string Flag(const char* name)
{
    Value map = qwl::Get(Panel(game::row_eflags), game::row_data);
    return panel_run::Text(Call("ds_map_find_value", {map, Value(name)}));
}

// One run of 30 frames serves as a script: a frame sets something up, a later one reads the
// outcome, so the order of the cases matters. Presses and releases fall in separate frames.
TEST(MachinePanels, FlagsControlUnitQueueAndArithmeticUnit)
{
    // The callback has no captures, so a block that must last from frame 4 to frame 6 has to be
    // static.
    static Value s_block;
    const game_run::Run run = RunPanels(
        30,
        [](int32_t frame, CInstance*) {
            Value eflags = Panel(game::row_eflags), alu = Panel(game::row_alu), ecu = Panel(game::row_ecu);
            Value isbq = Panel(game::row_isbq);
            // ZF: column 0, row 3 of the flags at (4096, 1312), 450 x 400.
            const double zfX = 4096 + 45, zfY = 1312 + 80 + (400.0 / 11) * 3;
            // ZF's text starts at about (4141, 1501.09); the clicks below aim 5 units inside that
            // corner.
            switch (frame) {
            case 1:
                Fact("isbq_created", Box(isbq));
                // Taken from the running game, so the expected chip and queue colours follow the
                // game's own value.
                Fact("dark", panel_run::Text(qwl::Global(game::row_intelDark4)));
                break;
            case 2: {
                for (const OVCVarRow* row : {&game::row_eflags, &game::row_alu, &game::row_ecu, &game::row_isbq})
                    Fact(("box_" + std::string(row->name)).c_str(), Box(Panel(*row)));
                Fact("alu_wings", Read(alu, game::row_a_wing) + " " + Read(alu, game::row_b_wing));
                Value names = qwl::Get(eflags, game::row_eflagnames);
                std::string flags;
                // Walks the name array in its own order, so the fact checks the order of the flags
                // as well as their starting values. The map size below shows that the map holds no
                // entries beyond these 17.
                for (int32_t i = 0; i < RefArray_Length(names->arr); ++i) {
                    const std::string name = panel_run::Text(Value(*RefArray_Element(names->arr, i)));
                    flags += name + "=" + Flag(name.c_str()) + " ";
                }
                Fact("flags", flags);
                Value map = qwl::Get(eflags, game::row_data);
                Fact("flag_count", panel_run::Text(Call("ds_map_size", {map})));
                // In place before the first click in frame 12. The volume of 0.25 is there to be
                // recognised as the last argument of the recorded calls.
                Builtin_Replace("audio_play_sound", SpyPlaySound);
                qwl::SetGlobal(game::row_vol, Value(0.25));
                s_recordFrame = 3;
                break;
            }
            case 4:
                Fact("chip_empty", s_chip);
                // Two different colours, so that swapped chip squares would show.
                s_block = NewBlock(255, 65280);
                qwl::Set(ecu, game::row_data, s_block);
                s_recordFrame = 5;
                break;
            case 6:
                Fact("chip_block", s_chip);
                // The control unit's data still names the block after this, and the next recording
                // must show both squares dark again.
                Destroy(s_block);
                s_recordFrame = 7;
                break;
            case 8: {
                Fact("chip_destroyed", s_chip);
                // Blocks at 394 to 399, each its address as main colour.
                for (int32_t address = 394; address <= 399; ++address) PlaceBlock(address, NewBlock(address, 0));
                qwl::Set(Panel(game::row_eip), game::row_value, Value(393.0));
                CInstance* self = nullptr;
                CInstance* other = nullptr;
                qwl::WithLoop with(self, other, *isbq.get());
                // The update is a method held in a member of the queue, so it is fetched from the
                // instance and called with the queue as self. EIP and the blocks must be in place
                // before it runs.
                Value method(*qwl::Member(self, game::row_update_data));
                qwl::CallMethod(self, other, *method.get());
                s_recordFrame = 9;
                break;
            }
            case 10: {
                Fact("queue_393", s_cells);
                // The block of the first entry goes; the entry still names it.
                Value cells = qwl::Get(ObjectTarget(game::OBJ_BLOCKS_FRAME), game::row_blocks_array);
                // The queue is not updated again, so cell 0 turns dark while the other cells keep
                // their colours.
                Destroy(Value(*RefArray_Element(cells->arr, 394)));
                s_recordFrame = 11;
                break;
            }
            case 12:
                Fact("queue_destroyed", s_cells);
                PressAt(zfX + 5, zfY + 5);
                break;
            case 13: ReleaseAt(zfX + 5, zfY + 5); break;
            case 14:
                Fact("zf_first", Flag("ZF"));
                PressAt(zfX + 5, zfY + 5);
                break;
            case 15: ReleaseAt(zfX + 5, zfY + 5); break;
            case 16: {
                Fact("zf_second", Flag("ZF"));
                // Just right of the scaled text box of "ZF": nothing.
                Call("draw_set_font", {Value(2.0)});
                // string_width measures in the current font, which is why the font is set first.
                // The factor 450 / 500 = 0.9 scales the width to the panel's size.
                const double width = RValue_AsReal(Call("string_width", {Value("ZF")}).get()) * (450.0 / 500);
                PressAt(zfX + width + 6, zfY + 5);
                break;
            }
            // This point, (4296, 1702), is still inside the 450 x 400 panel but away from ZF's
            // text. The flag must stay false and no third sound may be recorded.
            case 17: ReleaseAt(4096 + 200, 1312 + 390); break;
            case 18: {
                Fact("zf_outside", Flag("ZF"));
                std::string sounds;
                for (const std::string& call : s_sounds) sounds += "[" + call + "]";
                Fact("sounds", sounds);
                // The ALU's bottom-right corner, dragged far out, then close in.
                PressAt(2912 + 592 - 8, 928 + 400 - 8);
                break;
            }
            // Far beyond the largest size: the box read two frames later stops at 2048 x 1440, and
            // the move to 40 units from the corner stops at 128 x 128.
            case 19: MoveTo(2912 + 5000, 928 + 5000); break;
            case 21:
                Fact("alu_far", Box(alu));
                MoveTo(2912 + 40, 928 + 40);
                break;
            case 23:
                Fact("alu_small", Box(alu));
                ReleaseAt(2912 + 40, 928 + 40);
                // Entries that are instances but no blocks: reading their
                // colours fails, and the drawing stops with the error sent
                // to the debug output.
                Builtin_Replace("show_debug_message", SpyDebug);
                qwl::Set(ecu, game::row_data, Panel(game::row_eax));
                {
                    CInstance* self = nullptr;
                    CInstance* other = nullptr;
                    qwl::WithLoop with(self, other, *isbq.get());
                    // Replacing entry 0 alone is enough: the error there ends the drawing, so all
                    // six cells come out as "none", including those whose blocks are still good.
                    if (with.Runs()) qwl::StoreMemberElement(self, game::row_data, 0, Panel(game::row_eax));
                }
                s_recordFrame = 25;
                break;
            case 26:
                Fact("chip_no_block", s_chip);
                Fact("queue_no_block", s_cells);
                Fact("drawing_errors", s_debug.empty() ? "none" : "some");
                break;
            default: break;
            }
        },
        [] {
            // The wrappers are put in by routine name through the second callback handed to
            // RunPanels, so the game's own drawing pass calls them.
            game_run::Replace("qwl_Object_component_control_unit_Draw_0", reinterpret_cast<void*>(RecordedEcuDraw));
            game_run::Replace("qwl_Object_component_ISBQ_Draw_0", reinterpret_cast<void*>(RecordedQueueDraw));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string dark = run.Fact("dark");  // intelDark4
    const struct {
        const char* key;
        std::string expected;
    } kFacts[] = {
        // The record's sizes give way to the Create chain: flags 450 x 400, the
        // ALU the base's 592 x 400 (its record says 550), the ECU 512 x 512,
        // the queue 812 wide until its first Draw snaps it to 800.
        {"box_eflags", "4096 1312 450 400"},
        {"box_alu", "2912 928 592 400"},
        {"box_ecu", "-700 -350 512 512"},
        {"isbq_created", "160 32 812 256"},
        {"box_isbq", "160 32 800 256"},
        {"alu_wings", "-4 -4"},
        {"flags", "CF=0 PF=0 AF=0 ZF=0 SF=0 TF=0 IF=0 DF=0 OF=0 IOPL=0 NT=0 RF=0 VM=0 AC=0 VIF=0 VIP=0 ID=0 "},
        {"flag_count", "17"},
        {"chip_empty", dark + " " + dark},
        {"chip_block", "255 65280"},
        {"chip_destroyed", dark + " " + dark},
        // EIP 393: 394 to 398 in cells 0 to 4; the strict bound leaves 399 out.
        {"queue_393", "394 395 396 397 398 " + dark + " "},
        {"queue_destroyed", dark + " 395 396 397 398 " + dark + " "},
        {"zf_first", "true"},
        {"zf_second", "false"},
        {"zf_outside", "false"},
        {"sounds", "[0 1 0 0.25][0 1 0 0.25]"},
        {"alu_far", "2912 928 2048 1440"},
        {"alu_small", "2912 928 128 128"},
        {"chip_no_block", "none none"},
        {"queue_no_block", "none none none none none none "},
        {"drawing_errors", "some"},
    };
    // EXPECT rather than ASSERT, so one wrong fact does not hide the others; the key tells which
    // one failed.
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace machine_panels_test
