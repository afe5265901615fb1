// The processor's machine built in the running process, as the Create events
// of the controller, its panels, the code pane, the System pane and the
// operating system leave it: register panels, the arithmetic unit with both
// wings at -4, the EFLAGS map, the 1400 empty RAM cells with the 32-bit
// immediate entry, the log and the memory map. Blocks are made directly in
// their cells. Shared by the processor's tests and its benchmark.
#pragma once

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/object/struct_building.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"

namespace cpu_machine {

using qwl::Value;

// The order matters twice: Build indexes its rows table with these values, and they match the x86
// register numbers, so EBX is 3 and a ModR/M field of 3 selects it. EIP, at 8, lies beyond what a
// three-bit field can hold. REGISTER_COUNT must stay last, as it sizes the arrays.
enum Reg { EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI, EIP, REGISTER_COUNT };

inline Value Ref(CInstance* instance)
{
    Value value;
    // The reference holds the instance's id, not its address.
    RValue_InitRefTyped(value.get(), REFTYPE_INSTANCE, instance->i_id);
    return value;
}

// A built-in by its name.
template <typename... Args>
Value Builtin(const char* name, Args&... args)
{
    // The extra slot keeps the array legal when there are no arguments. Args binds to lvalues, so
    // callers pass named Values, which outlive the call.
    RValue* pointers[sizeof...(Args) + 1] = {args.get()...};
    int32_t index = -1;
    Value result;
    // An unknown name raises nothing here: the call is skipped and the default Value comes back.
    if (Builtin_Find(name, &index))
        Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(sizeof...(Args)), index, pointers);
    return result;
}

// value := n, then its bits.
inline void SetRegisterValue(CInstance* panel, double n)
{
    qwl::StoreMember(panel, game::row_value, Value(n));
    Value argument(n), ignored;
    RValue* args[] = {argument.get()};
    game::qwl_Script_update_register_data(panel, panel, ignored.get(), 1, args);
}

// Plain pointers to instances created in the room; Parts frees none of them. room has to be set
// before Create, con before Panel and frame before Block, since each goes through that pointer
// unchecked.
struct Parts {
    CRoom* room = nullptr;
    CInstance* con = nullptr;
    CInstance* reg[REGISTER_COUNT] = {};
    CInstance *alu = nullptr, *eflags = nullptr, *ram = nullptr, *isbq = nullptr, *ecu = nullptr;
    CInstance *frame = nullptr, *pane = nullptr, *os = nullptr;

    CInstance* Create(int32_t object) { return room->CreateInstanceAtDepth(0, 0, 0, object); }
    CInstance* Panel(int32_t object, const OVCVarRow& row)
    {
        CInstance* panel = Create(object);
        qwl::StoreMember(con, row, Ref(panel));
        return panel;
    }

    // A block made directly in its cell.
    CInstance* Block(double address, const char* opcode, double instruction, double occupancy = 1, double value = 0)
    {
        // Occupancy is only recorded: a four-cell immediate at 11 writes cell 11 and leaves 12 to
        // 14 as they were. A block already in the cell loses its place in the array but is not
        // destroyed here.
        CInstance* block = Create(game::OBJ_BLOCK);
        qwl::StoreMember(block, game::row_opcode, Value(opcode));
        qwl::StoreMember(block, game::row_instruction, Value(instruction));
        qwl::StoreMember(block, game::row_occupancy, Value(occupancy));
        qwl::StoreMember(block, game::row_value, Value(value));
        qwl::StoreMember(block, game::row_is_modrm, Value(false));
        qwl::StoreMember(block, game::row_ram_position, Value(address));
        qwl::StoreMember(block, game::row_show_imm_editor, Value(true));
        qwl::StoreMemberElement(frame, game::row_blocks_array, static_cast<int32_t>(address), Ref(block));
        return block;
    }
};

// The machine in the room, running, with EIP 0.
inline Parts Build(CRoom& room)
{
    Parts m;
    m.room = &room;
    m.con = m.Create(game::OBJ_CON);
    // Must list the rows in the order of Reg, since one index picks both the panel and the member
    // of con that refers to it.
    const OVCVarRow* rows[REGISTER_COUNT] = {&game::row_eax, &game::row_ecx, &game::row_edx,
                                             &game::row_ebx, &game::row_esp, &game::row_ebp,
                                             &game::row_esi, &game::row_edi, &game::row_eip};
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        m.reg[i] = m.Create(game::OBJ_EXTENDED_REGISTER);
        // Stored before SetRegisterValue, so the script that derives the bits runs on a panel that
        // already has its signedness.
        qwl::StoreMember(m.reg[i], game::row_signed, Value(true));
        SetRegisterValue(m.reg[i], 0);
        qwl::StoreMember(m.con, *rows[i], Ref(m.reg[i]));
    }
    m.alu = m.Panel(game::OBJ_ARITHMETIC_UNIT, game::row_alu);
    qwl::StoreMember(m.alu, game::row_a_wing, Value(-4.0));
    qwl::StoreMember(m.alu, game::row_b_wing, Value(-4.0));
    m.eflags = m.Panel(game::OBJ_EFLAGS_REGISTER, game::row_eflags);
    // Flags are keyed by name and all start at 0; the eflags panel keeps the map's handle in its
    // data member.
    Value map = Builtin("ds_map_create");
    for (const char* name : {"CF", "PF", "AF", "ZF", "SF", "TF", "IF", "DF", "OF"}) {
        Value key(name), zero(0.0);
        Builtin("ds_map_set", map, key, zero);
    }
    qwl::StoreMember(m.eflags, game::row_data, map);
    m.ram = m.Panel(game::OBJ_COMPONENT_RAM, game::row_ram);
    m.isbq = m.Panel(game::OBJ_COMPONENT_ISBQ, game::row_isbq);
    m.ecu = m.Panel(game::OBJ_COMPONENT_CONTROL_UNIT, game::row_ecu);
    qwl::StoreMember(m.con, game::row_running, Value(true));
    qwl::StoreMember(m.con, game::row_stop_after_step, Value(false));

    m.frame = m.Create(game::OBJ_BLOCKS_FRAME);
    // Counting down makes the first write reach index 1399, so the array has its full length at
    // once. An empty cell holds the number 0, not an instance reference.
    for (int32_t i = 1399; i >= 0; --i) qwl::StoreMemberElement(m.frame, game::row_blocks_array, i, Value(0.0));
    Value imm32;
    RValue_SetNewStruct(imm32.get());
    // The struct is handled through a CInstance pointer so that StoreMember can fill it; imm32
    // keeps it alive until the frame holds it too.
    auto* entry = reinterpret_cast<CInstance*>(imm32.get()->obj);
    qwl::StoreMember(entry, game::row_opcode, Value("00 00 00 00"));
    qwl::StoreMember(entry, game::row_occupancy, Value(4.0));
    qwl::StoreMember(entry, game::row_instruction, Value(0.0));
    qwl::StoreMember(entry, game::row_value, Value(0.0));
    qwl::StoreMember(m.frame, game::row_superi32, imm32);

    m.pane = m.Create(game::OBJ_PROGRAM_FRAME);
    // Starting text that appended lines follow without a separator, so a first report reads
    // "LogOpcode ...".
    qwl::StoreMember(m.pane, game::row_errorlog_string, Value("Log"));
    m.os = m.Create(game::OBJ_V_OPERATING_SYSTEM);
    // The limits ascend to 1399, the last index of the cell array. Taken as inclusive, they divide
    // it into runs of 400, 200, 400 and 400 cells.
    qwl::StoreMember(m.os, game::row_end_of_textsection, Value(399.0));
    qwl::StoreMember(m.os, game::row_end_of_bss, Value(599.0));
    qwl::StoreMember(m.os, game::row_end_of_stackandheap, Value(999.0));
    qwl::StoreMember(m.os, game::row_end_of_displaybuffer, Value(1399.0));
    // Globals belong to no instance of this machine, so each Build sets them again for whatever
    // runs next.
    qwl::SetGlobal(game::row_heatlevel, Value(0.0));
    qwl::SetGlobal(game::row_vol, Value(1.0));
    return m;
}

}  // namespace cpu_machine
