// The colour monitor's poll, cadence and buffer clearing, and the BIOS
// animation, on a machine built in the test process.
#include <string>
#include <vector>

#include "game/controller/output_device.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/script/script_methods.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace monitor_bios_test {

using cpu_test::Machine;
using qwl::Value;

// Runs the output device on the machine of the test process. The display buffer is read from the
// cells at 1000 to 1399, so the block at address a lands at data index a - 1000.
class Monitor : public Machine {
protected:
    void SetUp() override
    {
        Machine::SetUp();
        // The events are run by hand, Pre-Create before Create, so a test starts from the state
        // that both leave behind.
        m_monitor = m_parts.Panel(game::OBJ_OUTPUT_DEVICE, game::row_o_device);
        Instance_PerformEvent(m_monitor, m_monitor, EVENT_PRE_CREATE, 0);
        Instance_PerformEvent(m_monitor, m_monitor, EVENT_CREATE, 0);
    }

    void Poll()
    {
        // The method is taken from the instance's member, so the poll that runs is whatever the
        // Create event stored there.
        Value method(*qwl::Member(m_monitor, game::row_update_output_device)), ignored;
        qwl::CallMethod(m_monitor, m_monitor, *method.get());
    }
    void SetOn(bool on) { qwl::StoreMember(m_monitor, game::row_on, Value(on)); }
    void FillData(double value)
    {
        // A value that no expected poll result uses marks each byte, so a byte that the poll
        // failed to write stays visible.
        for (int32_t i = 0; i < game::kDisplayBytes; ++i)
            qwl::StoreMemberElement(m_monitor, game::row_data, i, Value(value));
    }
    void EmptyCells(int32_t from, int32_t to)
    {
        // Both ends are included. A cell holding 0 is an empty one, the same value the clearing
        // test expects afterwards.
        for (int32_t a = from; a <= to; ++a) qwl::StoreMemberElement(m_frame, game::row_blocks_array, a, Value(0.0));
    }
    // Looked up again on every call, so a poll that puts a new array in the member is seen as
    // well.
    const RValue* Data() { return qwl::Member(m_monitor, game::row_data); }
    double Byte(int32_t index) { return RValue_AsReal(RefArray_Element(Data()->arr, index)); }

    CInstance* m_monitor = nullptr;
};

TEST_F(Monitor, CreateLeavesItOffWithFourHundredZerosAndOneMode)
{
    EXPECT_FALSE(RValue_ToBool(qwl::Member(m_monitor, game::row_on)));
    EXPECT_FALSE(RValue_ToBool(qwl::Member(m_monitor, game::row_editor_open)));
    EXPECT_EQ(Number(m_monitor, game::row_tick), 0);
    // An ASSERT, as the loop below indexes all 400 entries and must not run on a shorter array.
    ASSERT_EQ(RefArray_Length(Data()->arr), game::kDisplayBytes);
    for (int32_t i = 0; i < game::kDisplayBytes; ++i) ASSERT_EQ(Byte(i), 0) << i;
    // The panel defaults come from the inherited Create.
    EXPECT_EQ(Number(m_monitor, game::row_width), 592);
    EXPECT_EQ(Number(m_monitor, game::row_height), 400);
    Value titles(*qwl::Member(m_monitor, game::row_mode_to_title)), mode(0.0);
    EXPECT_EQ(RValue_GetStringOrEmpty(cpu_test::Builtin("ds_list_find_value", titles, mode).get()),
              std::string("Monitor, RGBA, 10x10px"));
}

// Each case places its blocks, polls once and compares chosen bytes. Block texts are hexadecimal:
// "AB CD" at 1002 gives 171 at index 2 and 205 at index 3, and the untouched indexes 0, 1 and 4
// come out as 0.
TEST_F(Monitor, ThePollReadsEachBlockOnceFromItsFirstCell)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, const char*>> blocks;  // address, opcode text
        std::vector<std::pair<int32_t, double>> bytes;        // data index, value
    };
    const Case cases[] = {
        {"32-bit immediate at 1000", {{1000, "11 22 33 44"}}, {{0, 17}, {1, 34}, {2, 51}, {3, 68}, {4, 0}}},
        {"16-bit immediate at 1002", {{1002, "AB CD"}}, {{0, 0}, {1, 0}, {2, 171}, {3, 205}, {4, 0}}},
        // "/r" is no hexadecimal text: 0, and the ModR/M block's cell is passed over.
        {"instruction and its ModR/M block",
         {{1000, "8B /r"}, {1001, "{varying}"}, {1002, "FF"}},
         {{0, 139}, {1, 0}, {2, 255}}},
        {"a block starting below the buffer is not read", {{998, "11 22 33 44"}}, {{0, 0}, {1, 0}}},
        {"lower-case bytes and a red pixel", {{1000, "ff 00 00 FF"}}, {{0, 255}, {1, 0}, {2, 0}, {3, 255}}},
        // Texts past the last entry are dropped and no cell past 1399 is read.
        {"six bytes at 1396", {{1396, "11 22 33 44 55 66"}}, {{395, 0}, {396, 17}, {397, 34}, {398, 51}, {399, 68}}},
        {"an instruction in the last cell", {{1399, "8B /r"}}, {{398, 0}, {399, 139}}},
    };
    // A poll while the monitor is off changes nothing, so it has to be on before the first case.
    SetOn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing starts at 990 because one case places a block at 998, below the buffer, which
        // must not stay for the next case.
        EmptyCells(990, 1399);
        // With 7 everywhere beforehand, an expected 0 proves that the poll wrote it and that it
        // was not just left over.
        FillData(7);
        for (const auto& [address, opcode] : c.blocks) Block(address, opcode, 0, 1);
        s_calls.clear();
        Poll();
        // The length must hold even for six bytes at 1396: they would need indexes 396 to 401, but
        // only 396 to 399 exist, so 55 and 66 are lost.
        ASSERT_EQ(RefArray_Length(Data()->arr), game::kDisplayBytes);
        for (const auto& [index, value] : c.bytes) EXPECT_EQ(Byte(index), value) << "data[" << index << "]";
        // The panel flashes and a pulse runs to the memory panel.
        ASSERT_EQ(s_calls.size(), 2u);
        // The first call's text without its two-character prefix must return as the start of the
        // pulse, so the flash and the pulse belong to the same panel.
        EXPECT_EQ(s_calls[1], "p:" + s_calls[0].substr(2) + ">ram") << s_calls[0];
    }
}

// The block at 1000 would put 17 into the first byte, so the 7 that remains shows that neither the
// cells were read nor the buffer zeroed.
TEST_F(Monitor, APollWhileOffChangesNothing)
{
    Block(1000, "11 22 33 44", 0, 4);
    FillData(7);
    s_calls.clear();
    Poll();
    EXPECT_EQ(Byte(0), 7);
    EXPECT_TRUE(s_calls.empty());
}

// Shared by the test below and CountPoll: the loop variable is a global so that the replaced
// method can note the frame it was called in.
std::vector<int32_t> s_polls;
int32_t s_frame = 0;
// Stands in for the device's poll method and only records the frame, which leaves the timing of
// the Step event as the one thing measured.
RValue* CountPoll(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    s_polls.push_back(s_frame);
    RValue_InitUndefined(result);
    return result;
}

// Polls at ticks 60 to 960, then the counter starts over at 999: fifteen gaps
// of 60 frames and one of 99. Off, the counter stands still.
TEST_F(Monitor, TheStepPollsEverySixtyTicksWithOneLongerGap)
{
    Value method;
    RValue_SetNewMethod(method.get(), CountPoll, reinterpret_cast<OVObjectBase*>(m_monitor));
    qwl::StoreMember(m_monitor, game::row_update_output_device, method);
    s_polls.clear();
    // The device is still off here, so 100 steps must bring neither a poll nor a tick.
    for (s_frame = 1; s_frame <= 100; ++s_frame) Instance_PerformEvent(m_monitor, m_monitor, EVENT_STEP, 0);
    EXPECT_TRUE(s_polls.empty());
    EXPECT_EQ(Number(m_monitor, game::row_tick), 0);

    SetOn(true);
    // One round of the counter takes 999 frames. Polls fall on frames 60 to 960, then 1059 to
    // 1959, then 2058, which makes 16 + 16 + 1 = 33; the long gaps are therefore numbers 15 and
    // 31.
    for (s_frame = 1; s_frame <= 2100; ++s_frame) Instance_PerformEvent(m_monitor, m_monitor, EVENT_STEP, 0);
    std::vector<int32_t> gaps;
    for (size_t i = 1; i < s_polls.size(); ++i) gaps.push_back(s_polls[i] - s_polls[i - 1]);
    ASSERT_EQ(s_polls.size(), 33u);
    EXPECT_EQ(s_polls.front(), 60);
    EXPECT_EQ(s_polls[15], 960);
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_EQ(gaps[i], i == 15 || i == 31 ? 99 : 60) << i;

    // Switched off at tick 102 for 500 frames, the next poll comes 18 ticks after switching back on.
    SetOn(false);
    // The last poll, at frame 2058, came at tick 60, and 42 more frames ran up to 2100, so the
    // tick is 102 here.
    const double tick = Number(m_monitor, game::row_tick);
    s_polls.clear();
    for (s_frame = 1; s_frame <= 500; ++s_frame) Instance_PerformEvent(m_monitor, m_monitor, EVENT_STEP, 0);
    EXPECT_EQ(Number(m_monitor, game::row_tick), tick);
    SetOn(true);
    // These 60 frames run the ticks from 103 to 162, which contain one multiple of 60: 120,
    // reached after 18 frames.
    for (s_frame = 1; s_frame <= 60; ++s_frame) Instance_PerformEvent(m_monitor, m_monitor, EVENT_STEP, 0);
    ASSERT_EQ(s_polls.size(), 1u);
    EXPECT_EQ(s_polls[0], 120 - tick);
}

// The block at 998 has four bytes and so reaches over 1000 and 1001, but it starts below the
// buffer and must survive with its own cell.
TEST_F(Monitor, ClearingTheBufferDestroysOnlyBlocksStartingInIt)
{
    CInstance* below = Block(998, "11 22 33 44", 0, 4);
    CInstance* first = Block(1000, "11 22 33 44", 0, 4);
    CInstance* last = Block(1396, "11 22 33 44", 0, 4);
    CInstance* code = Block(10, "90", 0, 1);
    // The ids are noted before the clearing, because the pointers to destroyed instances must not
    // be followed afterwards.
    const int32_t ids[] = {below->i_id, first->i_id, last->i_id, code->i_id};
    game::OutputDevice_ClearDisplayBuffer(m_monitor, m_monitor);
    for (int32_t a = 1000; a <= 1399; ++a) ASSERT_EQ(RValue_AsReal(Cell(a).get()), 0) << a;
    EXPECT_NE(BlockIn(998), nullptr);
    EXPECT_NE(BlockIn(10), nullptr);
    // Asks the runner by instance id, through a reference built from the number, so it also works
    // for an instance that is gone.
    const auto exists = [](int32_t id) {
        Value target;
        RValue_InitRefTyped(target.get(), REFTYPE_INSTANCE, id);
        return RValue_ToBool(cpu_test::Builtin("instance_exists", target).get());
    };
    EXPECT_TRUE(exists(ids[0]));
    EXPECT_FALSE(exists(ids[1]));
    EXPECT_FALSE(exists(ids[2]));
    EXPECT_TRUE(exists(ids[3]));
}

// --- the BIOS animation --------------------------------------------------------

class Bios : public Machine {
protected:
    // The order matters: the animation test takes index k / 2 for step 80 + k, so CF is 0 and ID,
    // at 16, is switched in steps 112 and 113.
    static constexpr const char* kFlags[17] = {"CF",   "PF", "AF", "ZF", "SF", "TF",  "IF",  "DF", "OF",
                                               "IOPL", "NT", "RF", "VM", "AC", "VIF", "VIP", "ID"};
    void SetUp() override
    {
        Machine::SetUp();
        Value names[17];
        RValue* pointers[17];
        for (int32_t i = 0; i < 17; ++i) {
            names[i] = Value(kFlags[i]);
            // The pointers refer into names, which therefore has to outlive the array call below.
            pointers[i] = names[i].get();
            // Each flag starts lit, so the empty list at the end of the animation shows that every
            // one was switched off.
            SetFlag(kFlags[i], true);
        }
        Value array;
        Builtin_CallRow(m_pane, m_pane, array.get(), 17, &game::ref_NewQWLArray, pointers);
        qwl::StoreMember(m_eflags, game::row_eflagnames, array);
        qwl::StoreMember(m_pane, game::row_bios_running, Value(true));
        qwl::StoreMember(m_pane, game::row_bios_step, Value(0.0));
    }

    // One frame of the System pane's call: doBios(bios_step).
    void Frame()
    {
        // The step is passed in but not advanced here; the script moves bios_step on itself, so
        // repeated calls walk through the animation.
        Value step(*qwl::Member(m_pane, game::row_bios_step)), ignored;
        RValue* args[] = {step.get()};
        game::qwl_Script_doBios(m_pane, m_pane, ignored.get(), 1, args);
    }
    std::string Registers()
    {
        std::string text;
        // The values come in the order of Reg, each followed by a space, so expected texts end in
        // a space too. The cast drops the fraction digits a double would print.
        for (int i = 0; i < kRegisters; ++i) text += std::to_string(static_cast<long long>(Register(Reg(i)))) + " ";
        return text;
    }
    bool Lit(const char* name)
    {
        Value map(*qwl::Member(m_eflags, game::row_data)), key(name);
        return RValue_ToBool(cpu_test::Builtin("ds_map_find_value", map, key).get());
    }
    std::string LitFlags()
    {
        std::string text;
        for (const char* name : kFlags)
            if (Lit(name)) text += std::string(name) + " ";
        return text;
    }
};

TEST_F(Bios, TheAnimationLeavesTheStartStateAndEndsAtStep114)
{
    SetRegister(EAX, 5);
    SetRegister(ESP, 12);
    // EBX is shown unsigned, so with every bit set it reads 4294967295 where the others read -1.
    SetSigned(EBX, false);
    Frame();  // step 0 changes no bit
    EXPECT_EQ(Registers(), "5 0 0 0 12 0 0 0 0 ");
    // Zeroed by hand, since step 0 leaves the registers alone and the bit pattern checked next has
    // to start from nothing.
    SetRegister(EAX, 0);
    SetRegister(ESP, 0);
    // One bit is added a step: after 31 steps the value is 2^31 - 1 = 2147483647, and step 32 adds
    // the sign bit.
    for (int32_t s = 1; s <= 31; ++s) Frame();
    EXPECT_EQ(Register(ECX), 2147483647.0);
    Frame();  // 32: every bit set
    EXPECT_EQ(Registers(), "-1 -1 -1 4294967295 -1 -1 -1 -1 -1 ");
    for (int32_t s = 33; s <= 64; ++s) Frame();
    EXPECT_EQ(Registers(), "0 0 0 0 0 0 0 0 0 ");
    // Eight steps leave 999 in ESP, and the next eight leave it in the register after it, while
    // the others stay 0.
    for (int32_t s = 65; s <= 72; ++s) Frame();
    EXPECT_EQ(Registers(), "0 0 0 0 999 0 0 0 0 ");
    for (int32_t s = 73; s <= 80; ++s) Frame();
    EXPECT_EQ(Registers(), "0 0 0 0 999 999 0 0 0 ");

    // Step 80 + k writes flag k / 2: on for even k, off for odd; CF is never lit.
    for (int32_t s = 81; s <= 113; ++s) {
        Frame();
        // Step 82 gives k = 2 and lights flag 1, PF; step 83 gives k = 3, the same flag, and puts
        // it out.
        const int32_t k = s - 80;
        EXPECT_EQ(Lit(kFlags[k / 2]), k % 2 == 0) << "step " << s;
        EXPECT_FALSE(Lit("CF")) << "step " << s;
    }
    EXPECT_EQ(LitFlags(), "");
    EXPECT_TRUE(RValue_ToBool(qwl::Member(m_pane, game::row_bios_running)));

    // The ending step still advances the counter, hence 115, and leaves both 999 values in place.
    Frame();  // 114 ends it
    EXPECT_FALSE(RValue_ToBool(qwl::Member(m_pane, game::row_bios_running)));
    EXPECT_EQ(Number(m_pane, game::row_bios_step), 115);
    EXPECT_EQ(Registers(), "0 0 0 0 999 999 0 0 0 ");
}

}  // namespace monitor_bios_test
