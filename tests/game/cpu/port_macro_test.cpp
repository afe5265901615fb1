// IN from the input-device ports and the expansion of macro blocks, on a
// machine built in the test process.
#include <string>

#include "runner/core/error/error_exception.h"
#include "runner/script/script_methods.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace port_macro_test {

using cpu_test::Machine;
using qwl::Value;

Value Record(double value)
{
    Value record;
    RValue_SetNewStruct(record.get());
    qwl::StoreMember(reinterpret_cast<CInstance*>(record->obj), game::row_value, Value(value));
    return record;
}

class PortInput : public Machine {
protected:
    void SetUp() override
    {
        Machine::SetUp();
        m_device = m_parts.Panel(game::OBJ_INPUT_DEVICES, game::row_i_device);
        Value map = cpu_test::Builtin("ds_map_create");
        Value keyboard = Record(65), pad = Record(-3), zero(0.0), one(1.0);
        cpu_test::Builtin("ds_map_set", map, zero, keyboard);
        cpu_test::Builtin("ds_map_set", map, one, pad);
        qwl::SetGlobal(game::row_port_to_in_devices, map);
    }
    CInstance* m_device = nullptr;
};

TEST_F(PortInput, PortsSelectTheDeviceAndAnUnknownPortLeavesEax)
{
    struct Case {
        const char* port;
        double occupancy;
        bool isSigned;
        double eax;
    };
    const Case cases[] = {
        {"00", 1, true, 65},             // the keyboard's last character
        {"01", 1, false, 4294967293.0},  // the pad's -3, stored as 32 bits
        {"01 00 00 00", 4, true, -3},    // of a longer immediate only the first pair counts
        {"02", 1, true, 9},              // no device: EAX as it was
        {"FF", 1, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        SetSigned(EAX, c.isSigned);
        SetRegister(EAX, 9);
        Block(20, "E5", 15);
        Block(21, c.port, 0, c.occupancy);
        SetRegister(EIP, 20);
        s_messages.clear();
        s_calls.clear();
        Execute(game::qwl_Script_get_input);
        EXPECT_EQ(Register(EAX), c.eax);
        EXPECT_EQ(Eip(), 20);
        ASSERT_FALSE(s_messages.empty());
        EXPECT_TRUE(Said(std::string(c.port).substr(0, 2)));
        EXPECT_TRUE(Called("p:ram>block"));
        EXPECT_EQ(Called("h:eax"), c.eax != 9);
        EXPECT_TRUE(Running());
    }

    // No block after the IN block: the guard reports, EAX stays.
    Block(20, "E5", 15);
    qwl::StoreMemberElement(m_frame, game::row_blocks_array, 21, Value(0.0));
    s_messages.clear();
    Execute(game::qwl_Script_get_input);
    EXPECT_EQ(Register(EAX), 9);
    EXPECT_FALSE(s_messages.empty());
}

class Macros : public Machine {
protected:
    void SetUp() override
    {
        Machine::SetUp();
        s_updated.clear();
        s_this = this;
        Replace("qwl_Script_place_block", reinterpret_cast<void*>(PlaceRecorded));
    }

    // A recorded block: its fields as a macro file gives them.
    static Value Entry(const char* opcode, double instruction, double offset, double occupancy, double value = 0,
                       bool createsModRm = false)
    {
        Value entry;
        RValue_SetNewStruct(entry.get());
        auto* e = reinterpret_cast<CInstance*>(entry->obj);
        qwl::StoreMember(e, game::row_opcode, Value(opcode));
        qwl::StoreMember(e, game::row_instruction, Value(instruction));
        qwl::StoreMember(e, game::row_ram_position, Value(offset));
        qwl::StoreMember(e, game::row_occupancy, Value(occupancy));
        qwl::StoreMember(e, game::row_value, Value(value));
        qwl::StoreMember(e, game::row_is_modrm, Value(false));
        qwl::StoreMember(e, game::row_creates_modrm, Value(createsModRm));
        return entry;
    }
    static Value ModRmEntry(double offset, double source, double dest, double mode)
    {
        Value entry = Entry("{varying}", 0, offset, 1);
        auto* e = reinterpret_cast<CInstance*>(entry->obj);
        qwl::StoreMember(e, game::row_is_modrm, Value(true));
        qwl::StoreMember(e, game::row_modrm_source, Value(source));
        qwl::StoreMember(e, game::row_modrm_dest, Value(dest));
        qwl::StoreMember(e, game::row_mode, Value(mode));
        return entry;
    }

    // A macro block of the entries at the address.
    CInstance* Macro(double address, std::initializer_list<Value> entries)
    {
        CInstance* block = Block(address, "COMBO", 13, static_cast<double>(entries.size()) - 1);
        Value data;
        int32_t i = 0;
        for (const Value& entry : entries) {
            Value copy(entry);
            RValue_CopyConstruct(Array_ElementForWrite(data.get(), i++), copy.get());
        }
        qwl::StoreMember(block, game::row_macrodata, data);
        return block;
    }

    // place_block: the entry's block at the address, with a fresh ModR/M block
    // after it when it takes one; the macro block goes when its head is covered.
    static RValue* PlaceRecorded(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
    {
        auto* e = reinterpret_cast<CInstance*>(args[0]->obj);
        const double address = RValue_AsReal(args[1]);
        s_placed.push_back(address);
        CInstance* block = s_this->Block(address, String(e, game::row_opcode).c_str(), Number(e, game::row_instruction),
                                         Number(e, game::row_occupancy), Number(e, game::row_value));
        if (RValue_ToBool(qwl::Member(e, game::row_creates_modrm))) {
            CInstance* modrm = s_this->Block(address + 1, "{varying}", 0);
            qwl::StoreMember(modrm, game::row_is_modrm, Value(true));
            Value method;
            RValue_SetNewMethod(method.get(), UpdateModeDouble, reinterpret_cast<OVObjectBase*>(modrm));
            qwl::StoreMember(modrm, game::row_update_mode, method);
        }
        RValue_CopyConstruct(result, cpu_test::Ref(block).get());
        return result;
    }
    // update_mode(): notes the three fields it was run with.
    static RValue* UpdateModeDouble(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
    {
        s_updated.push_back(std::to_string(static_cast<int>(Number(self, game::row_modrm_source))) + "," +
                            std::to_string(static_cast<int>(Number(self, game::row_modrm_dest))) + "," +
                            std::to_string(static_cast<int>(Number(self, game::row_mode))));
        RValue_InitUndefined(result);
        return result;
    }
    static inline std::vector<std::string> s_updated;
    static inline Macros* s_this = nullptr;
};

TEST_F(Macros, AMovImmediateMacroIsLaidOutAndRunsNextStep)
{
    Macro(50, {Entry("B8", 1, 0, 1), Entry("00 00 00 00", 0, 1, 4, 77)});
    SetRegister(EIP, 50);
    Step();
    EXPECT_EQ(Eip(), 50);
    EXPECT_EQ(String(BlockIn(50), game::row_opcode), "B8");
    EXPECT_EQ(Number(BlockIn(51), game::row_value), 77);
    EXPECT_FALSE(RValue_ToBool(qwl::Member(BlockIn(51), game::row_show_imm_editor)));
    Step();
    EXPECT_EQ(Register(EAX), 77);
}

TEST_F(Macros, AModRmRecordIsRestoredOnTheNewModRmBlock)
{
    Macro(50, {Entry("8B /r", 1, 0, 1, 0, true), ModRmEntry(1, 2, 3, 3)});
    Call(game::qwl_Script_expand_macro, cpu_test::Ref(BlockIn(50)));
    EXPECT_EQ(s_placed, std::vector<double>{50});
    CInstance* modrm = BlockIn(51);
    ASSERT_NE(modrm, nullptr);
    EXPECT_EQ(Number(modrm, game::row_modrm_dest), 3);
    EXPECT_EQ(s_updated, std::vector<std::string>{"2,3,3"});
    EXPECT_FALSE(RValue_ToBool(qwl::Member(BlockIn(50), game::row_show_imm_editor)));
}

TEST_F(Macros, BlankEntriesArePassedOverAndAnAllBlankMacroStays)
{
    CInstance* macro = Macro(50, {Value("empty"), Value(0.0), Value("empty")});
    SetRegister(EIP, 50);
    Step();
    Step();
    EXPECT_TRUE(s_placed.empty());
    EXPECT_EQ(BlockIn(50), macro);
    EXPECT_EQ(Eip(), 50);
    EXPECT_TRUE(Said("Expanded a macro that has a zero block:"));
    EXPECT_TRUE(Said("empty"));
    EXPECT_TRUE(Running());

    // A blank between records leaves its cell unwritten.
    Macro(60, {Entry("40", 7, 0, 1), Value("empty"), Entry("41", 7, 2, 1)});
    Call(game::qwl_Script_expand_macro, cpu_test::Ref(BlockIn(60)));
    EXPECT_EQ(s_placed, (std::vector<double>{60, 62}));
}

// A macro with a block whose head would stand past memory, or that starts
// with a ModR/M record, is refused whole: nothing placed, the program
// stopped with the reason in the log.
TEST_F(Macros, MacrosThatCannotBeLaidOutAreRefused)
{
    struct Case {
        double at;
        Value first, second;
        const char* log;
    };
    const Case cases[] = {
        {1399, Entry("40", 7, 0, 1), Entry("41", 7, 1, 1), "Macro refused: it does not fit in memory."},
        {50, Value("empty"), ModRmEntry(1, 0, 0, 3), "Macro refused: it starts with a ModR/M block."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        qwl::StoreMember(m_con, game::row_running, Value(true));
        s_placed.clear();
        CInstance* macro = Macro(c.at, {c.first, c.second});
        SetRegister(EIP, c.at);
        Call(game::qwl_Script_expand_macro, cpu_test::Ref(macro));
        EXPECT_TRUE(s_placed.empty());
        EXPECT_EQ(BlockIn(static_cast<int32_t>(c.at)), macro);
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(Running());
    }
    // The last cell itself is still usable, also by a block whose cells run
    // past it and by an instruction whose ModR/M byte falls after it.
    for (const Value& last : {Entry("41", 7, 1, 1), Entry("00 00 00 00", 0, 1, 4, 5),
                              Entry("8B /r", 1, 1, 1, 0, true)}) {
        qwl::StoreMember(m_con, game::row_running, Value(true));
        s_placed.clear();
        Macro(1398, {Entry("40", 7, 0, 1), last});
        Call(game::qwl_Script_expand_macro, cpu_test::Ref(BlockIn(1398)));
        EXPECT_EQ(s_placed, (std::vector<double>{1398, 1399}));
        EXPECT_TRUE(Running());
    }
}

// The expansion guards nothing: an entry that is no block fails it there,
// after the blocks before it were laid out, and the error goes on to the
// caller.
TEST_F(Macros, AnEntryThatIsNoBlockFailsTheExpansion)
{
    Macro(50, {Entry("40", 7, 0, 1), Value("junk"), Entry("41", 7, 2, 1)});
    EXPECT_THROW(Call(game::qwl_Script_expand_macro, cpu_test::Ref(BlockIn(50))), OVQWLException);
    EXPECT_EQ(s_placed, std::vector<double>{50});
}

}  // namespace port_macro_test
