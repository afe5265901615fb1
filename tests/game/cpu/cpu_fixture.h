// A machine for the processor's scripts, built in the test process: the
// controller with its register panels, the arithmetic unit, the EFLAGS map,
// the RAM grid, the System pane and the memory map, as their Create events
// leave them. Blocks are made directly in the grid. The animation scripts and
// place_block are replaced by doubles that record their calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/names/game_assets.h"
#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/game/cpu/machine_build.h"
#include "tests/game/game_script_fixture.h"
#include "tests/support/writer_game.h"

namespace cpu_test {

using qwl::Value;

using cpu_machine::Builtin;
using cpu_machine::Ref;

// Tests derive from this to build blocks, run scripts against the controller and read back
// registers, flags, log and recorded calls. The doubles are plain functions without an object, so
// they reach the running test through the static s_self; only one Machine can be active at a time.
class Machine : public game_test::GameScripts {
protected:
    static constexpr int kRegisters = cpu_machine::REGISTER_COUNT;
    using Reg = cpu_machine::Reg;
    using enum cpu_machine::Reg;

    void SetUp() override
    {
        GameScripts::SetUp();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        // The records are static and outlive a test, so they are emptied here or the previous
        // test's calls would still be found.
        s_calls.clear();
        s_placed.clear();
        s_self = this;
        Replace("qwl_Script_highlight_component", reinterpret_cast<void*>(RecordHighlight));
        Replace("qwl_Script_pulse_from_to", reinterpret_cast<void*>(RecordPulse));
        Replace("qwl_Script_place_block", reinterpret_cast<void*>(PlaceBlockDouble));

        // The members below are shorthand copies of the pointers in m_parts, which is itself kept
        // because Block() works through it.
        m_parts = cpu_machine::Build(*m_room);
        m_con = m_parts.con;
        for (int i = 0; i < kRegisters; ++i) m_reg[i] = m_parts.reg[i];
        m_alu = m_parts.alu;
        m_eflags = m_parts.eflags;
        m_ram = m_parts.ram;
        m_isbq = m_parts.isbq;
        m_ecu = m_parts.ecu;
        m_frame = m_parts.frame;
        m_pane = m_parts.pane;
        m_os = m_parts.os;
        // The step sound needs the audio the test process has not started.
        qwl::SetGlobal(game::row_heatlevel, Value(3.0));
    }

    void TearDown() override
    {
        // The instances go with the room, so the panel pointers are dead after this call.
        // g_RunRoom is cleared next because it would otherwise point at the freed room.
        test_support::FreeRoomAndInstances(m_room);
        g_RunRoom = nullptr;
        s_self = nullptr;
        GameScripts::TearDown();
    }

    // Replaced until the test ends (the fixture puts the linked table back).
    void Replace(const char* name, void* routine)
    {
        // A name that is not in the table gives a negative row. The assertion then leaves this
        // function before the table is indexed, but it does not by itself stop the calling SetUp.
        const int32_t row = game::LinkRecord_FindScript(name);
        ASSERT_GE(row, 0) << name;
        game::LinkRecord_Scripts()[row].routine = routine;
    }

    // --- registers, flags, log -------------------------------------------------

    void SetRegister(Reg reg, double value) { cpu_machine::SetRegisterValue(m_reg[reg], value); }
    void SetSigned(Reg reg, bool isSigned) { qwl::StoreMember(m_reg[reg], game::row_signed, Value(isSigned)); }
    double Register(Reg reg) { return RValue_AsReal(qwl::Member(m_reg[reg], game::row_value)); }
    double Eip() { return Register(EIP); }

    // "ZOCS": the four flags as 0/1, or '-' for a flag the ALU never wrote.
    std::string Flags()
    {
        std::string text;
        Value map(*qwl::Member(m_eflags, game::row_data));
        for (const char* name : {"ZF", "OF", "CF", "SF"}) {
            Value key(name);
            // Only a boolean entry counts as a written flag. With ZF true, CF false and the other
            // two never written, the text is "1-0-".
            Value flag = Builtin("ds_map_find_value", map, key);
            text += RValue_Kind(flag.get()) != VALUE_BOOL ? '-' : (flag->real > 0.5 ? '1' : '0');
        }
        return text;
    }
    void SetFlag(const char* name, bool flag)
    {
        // The flag is stored from a bool because Flags() shows an entry of any other kind as '-'.
        Value map(*qwl::Member(m_eflags, game::row_data)), key(name), value(flag);
        Builtin("ds_map_set", map, key, value);
    }
    std::string Log() { return RValue_GetStringOrEmpty(qwl::Member(m_pane, game::row_errorlog_string)); }
    bool Running() { return RValue_ToBool(qwl::Member(m_con, game::row_running)); }

    // --- blocks ---------------------------------------------------------------

    CInstance* Block(double address, const char* opcode, double instruction, double occupancy = 1, double value = 0)
    {
        return m_parts.Block(address, opcode, instruction, occupancy, value);
    }
    // The immediate takes four cells, and its number travels in the value argument; the opcode
    // text stays all zeros whatever the value is.
    CInstance* Imm32(double address, double value) { return Block(address, "00 00 00 00", 0, 4, value); }
    // A ModR/M block: REG = source register; R/M = a register in mode 3, an option index in mode 0.
    CInstance* ModRm(double address, double mode, Reg source, int32_t dest)
    {
        // The source panel is linked in each mode, the destination panel only in mode 3, where
        // dest is an index into m_reg. ModRm(10, 3, EAX, 1) links eax as source and ecx as
        // destination; in mode 0 dest is stored only as a number.
        CInstance* block = Block(address, "{varying}", 0);
        qwl::StoreMember(block, game::row_is_modrm, Value(true));
        qwl::StoreMember(block, game::row_mode, Value(mode));
        qwl::StoreMember(block, game::row_modrm_source, Value(static_cast<double>(source)));
        qwl::StoreMember(block, game::row_modrm_dest, Value(static_cast<double>(dest)));
        qwl::StoreMember(block, game::row_src, Ref(m_reg[source]));
        if (mode == 3) qwl::StoreMember(block, game::row_dest, Ref(m_reg[dest]));
        return block;
    }
    Value Cell(int32_t address)
    {
        // The array is looked up again on each call, so the cell reflects what scripts have
        // changed since. The address is not checked against the grid's size here.
        const RValue* cells = qwl::Member(m_frame, game::row_blocks_array);
        return Value(*RefArray_Element(cells->arr, address));
    }
    CInstance* BlockIn(int32_t address)
    {
        Value cell = Cell(address);
        // A cell that holds no instance reference yields nullptr, so callers can test for an empty
        // cell.
        return RValue_Kind(cell.get()) == VALUE_REF ? Instance_FindById(RValue_RefIndex(cell.get())) : nullptr;
    }
    static double Number(CInstance* object, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(object, row)); }
    static std::string String(CInstance* object, const OVCVarRow& row)
    {
        return RValue_GetStringOrEmpty(qwl::Member(object, row));
    }

    // --- running scripts ------------------------------------------------------

    // routine(args...) with self = con.
    template <typename... Args>
    Value Call(CompiledScriptRoutine routine, Args... args)
    {
        // The unused first element keeps the array from having zero length when there are no
        // arguments, so the real ones start at index 1. For two arguments, pointers holds the
        // addresses of values[1] and values[2], then a null, and the count passed is 2.
        Value values[] = {Value(), Value(args)...};
        RValue* pointers[sizeof...(Args) + 1] = {};
        for (size_t i = 0; i < sizeof...(Args); ++i) pointers[i] = values[i + 1].get();
        Value result;
        // The pointers refer into the local values array, so the arguments live only until this
        // call returns.
        routine(m_con, m_con, result.get(), static_cast<int32_t>(sizeof...(Args)), pointers);
        return result;
    }
    // The instruction script handed the block at EIP, as the step hands it.
    Value Execute(CompiledScriptRoutine routine) { return Call(routine, Cell(static_cast<int32_t>(Eip()))); }
    // Runs one interpreter step. A script exception becomes a non-fatal test failure carrying its
    // message, so the test continues and its later checks still report.
    void Step()
    {
        try {
            Call(game::qwl_Script_interpret);
        } catch (OVQWLException& e) {
            qwl::Caught caught(e);
            ADD_FAILURE() << "the step raised: " << caught.Message();
        }
    }

    // The panel a recorded target names.
    std::string Name(const RValue* target)
    {
        if (RValue_Kind(target) != VALUE_REF) return "?";
        const int32_t id = RValue_RefIndex(target);
        // The names follow the order of m_reg, which Reg indexes. A register added to the enum
        // needs its name at the same position, or the loop below reads a wrong entry or runs past
        // the end.
        static const char* const kNames[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "eip"};
        for (int i = 0; i < kRegisters; ++i)
            if (m_reg[i]->i_id == id) return kNames[i];
        const std::pair<CInstance*, const char*> panels[] = {
            {m_alu, "alu"}, {m_eflags, "eflags"}, {m_ram, "ram"}, {m_isbq, "isbq"}, {m_ecu, "ecu"}};
        for (const auto& [panel, name] : panels)
            if (panel->i_id == id) return name;
        // Any other reference ends up here, including the controller and the pane, so "block" does
        // not prove that the target lies in the grid.
        return "block";
    }

    // Leaves an entry such as "h:eax". The parameter list must stay that of a compiled script
    // routine, since Replace() takes the function as a void pointer and the compiler cannot check
    // it.
    static RValue* RecordHighlight(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
    {
        s_calls.push_back("h:" + s_self->Name(args[0]));
        RValue_InitUndefined(result);
        return result;
    }
    static RValue* RecordPulse(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
    {
        // The entry names both ends in order, for example "p:eax>alu" for a pulse from the eax
        // panel to the arithmetic unit.
        s_calls.push_back("p:" + s_self->Name(args[0]) + ">" + s_self->Name(args[1]));
        RValue_InitUndefined(result);
        return result;
    }
    // Places a 32-bit immediate holding 0 at the address; what place_block
    // clears around it is the editor's concern.
    static RValue* PlaceBlockDouble(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
    {
        // The address is the second argument; the first is ignored, so a test cannot tell from
        // s_placed what kind of block was asked for.
        const double address = RValue_AsReal(args[1]);
        s_placed.push_back(address);
        s_self->Imm32(address, 0);
        RValue_InitUndefined(result);
        return result;
    }
    // Matches a whole entry such as "h:alu" anywhere in the record. It tells neither order nor
    // count; a test that needs those must look at s_calls itself.
    bool Called(const std::string& call) const
    {
        for (const std::string& made : s_calls)
            if (made == call) return true;
        return false;
    }
    // The whole message must be equal; part of a line does not match.
    bool Said(const std::string& line) const
    {
        for (const std::string& message : s_messages)
            if (message == line) return true;
        return false;
    }

    // Set in SetUp before the doubles are installed and cleared in TearDown; a double called
    // outside that span would dereference null.
    static inline Machine* s_self = nullptr;
    static inline std::vector<std::string> s_calls;
    static inline std::vector<double> s_placed;

    std::unique_ptr<CRoom> m_room;
    cpu_machine::Parts m_parts;
    CInstance* m_con = nullptr;
    CInstance* m_reg[kRegisters] = {};
    CInstance *m_alu = nullptr, *m_eflags = nullptr, *m_ram = nullptr, *m_isbq = nullptr, *m_ecu = nullptr;
    CInstance *m_frame = nullptr, *m_pane = nullptr, *m_os = nullptr;
};

}  // namespace cpu_test
