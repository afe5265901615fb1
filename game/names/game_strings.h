// The game's string constants: one string value per distinct text of each
// script file or object, wrapping the text in place.
#pragma once

#include <cstdint>

// Declared and not included: this header uses RValue just as a reference, so its users need the
// full type only when they look inside a value.
struct RValue;

namespace game {

// Picks the group of strings. The number is the position in kGameStringTexts and in the table of
// built values, so a new unit goes at the same place in both lists. The values run from 0 for
// STRINGS_BLOCK_SCRIPTS to 27 for STRINGS_ASCII_TABLE.
enum GameStringUnit : int32_t {
    STRINGS_BLOCK_SCRIPTS,
    STRINGS_DRAWING,
    STRINGS_HEX_DEC,
    STRINGS_LIVE_SYSTEM,
    STRINGS_PRELOADER_SCRIPTS,
    STRINGS_SAVING_LOADING,
    STRINGS_ARITHMETIC_UNIT,
    STRINGS_BLOCK_SUPER,
    STRINGS_BLOCK,
    STRINGS_BLOCKS_FRAME,
    STRINGS_COMPONENT_CONTROL_UNIT,
    STRINGS_COMPONENT_ISBQ,
    STRINGS_COMPONENT_RAM,
    STRINGS_COMPONENT,
    STRINGS_CON,
    STRINGS_EFLAGS_REGISTER,
    STRINGS_EXTENDED_REGISTER,
    STRINGS_INPUT_DEVICES,
    STRINGS_LABEL,
    STRINGS_LOGOLETTER,
    STRINGS_MOD_RM_BYTE_BLOCK,
    STRINGS_OBJ_PRELOADER,
    STRINGS_OUTPUT_DEVICE,
    STRINGS_PROGRAM_FRAME,
    STRINGS_REGISTER,
    STRINGS_RUNTIME_SETTINGS,
    STRINGS_V_OPERATING_SYSTEM,
    // This unit has no index enum below: the character code itself is the index.
    STRINGS_ASCII_TABLE,  // the controller's ASCII table: codes 0 to 127
    // Stays last, so that its value, 28, is the number of units; it sizes the tables and ends the
    // build loop.
    STRINGS_UNIT_COUNT,
};

namespace str_block_scripts {
// Indexes into the texts of STRINGS_BLOCK_SCRIPTS, counted from 0 in the order of the text list.
// Inserting a name renumbers those after it, so the list must change at the same spot. The enum is
// unscoped, so a name passes straight to GameString as an int32_t, and the namespace lets other
// units reuse names such as empty.
enum : int32_t {
    r,
    imm,
    varying,
    Specifies_an_addressing_mode_a,
    ModR_M,
    t00_00_00_00,
    A_32_bit_4_byte,
    t32_bit_immediate,
    empty,
    // One past the last index, here 9; it is a length and not a valid index. It holds only while
    // it stays last.
    COUNT
};
}  // namespace str_block_scripts

// The suffix of a shortened text, then the logo's characters, each once.
namespace str_drawing {
// The order is that of the text list, not of the letters in the logo: dots is 0 and C is 1.
enum : int32_t { dots, C, o, r, v, e, l, a, n, space, x, t8, t6, COUNT };
}  // namespace str_drawing

namespace str_hex_Dec {
// Position decides the index, not the digit in a name: t1 is 2 and t0 is 4.
enum : int32_t { t0123456789ABCDEF, space, t1, Error_Input_is_not_a, t0, x, empty, COUNT };
}  // namespace str_hex_Dec

namespace str_live_system {
// Messages and opcode texts of the live system, 87 in all, in one numbering. An index cannot be
// worked out from the hex digits in a name, because the groups have gaps between them.
enum : int32_t {
    Program_Seg_Faulted_Stopped_by,
    t8B_r,
    t89_r,
    B8,
    B9,
    BA,
    BB,
    BC,
    BD,
    BE,
    BF,
    OF,
    CF,
    ZF,
    SF,
    EB,
    FF_4,
    // The run from here to t7F has no t7A or t7B, so t79 is 26 and t7C is 27.
    t70,
    t71,
    t72,
    t73,
    t74,
    t75,
    t76,
    t77,
    t78,
    t79,
    t7C,
    t7D,
    t7E,
    t7F,
    E3,
    t05,
    t81_0,
    t01,
    Opcode_81_0_at_position,
    could_not_find_a_destination,
    Opcode_01_at_position,
    could_not_find_a_parameter,
    error,
    Stack_Underflow_Error,
    Stack_Overflow_Error,
    FF_6,
    t68,
    t58,
    t59,
    t5A,
    t5B,
    t5C,
    t5D,
    t5E,
    t5F,
    ALU_Error,
    Subtraction_result,
    t2D,
    t81_5,
    t2B_r,
    t3D,
    t81_7,
    // From t40 to t4F the sixteen names are unbroken, at indexes 59 to 74.
    t40,
    t41,
    t42,
    t43,
    t44,
    t45,
    t46,
    t47,
    t48,
    t49,
    t4A,
    t4B,
    t4C,
    t4D,
    t4E,
    t4F,
    E2,
    Updating_dest_value,
    MACRODATA,
    empty,
    Expanded_a_macro_that_has,
    E8,
    C3,
    E5,
    F7_5,
    star,
    equals_space,
    MOV_operands_unresolved,
    COUNT
};
}  // namespace str_live_system

namespace str_preloader_scripts {
// Belongs to STRINGS_PRELOADER_SCRIPTS, not to STRINGS_OBJ_PRELOADER: version is 0 here and 6
// there.
enum : int32_t { version, data_txt, colon, COUNT };
}  // namespace str_preloader_scripts

namespace str_saving_loading {
// Goes with STRINGS_SAVING_LOADING. BLOCK_0_1_2_3 and BLOCK_0_1_2_3_2 are separate entries, 3 and
// 4, as are empty and empty_2, 17 and 19.
enum : int32_t {
    cvlp,
    myprograms,
    BLOCK_0_1_2_3,
    BLOCK_0_1_2_3_2,
    Block_written,
    LABEL_0_1_2,
    File_Closed,
    Enter_a_name_for_your,
    myprogram,
    You_already_have_a_program,
    colon_colon,
    BLOCK,
    LABEL,
    Spawned_a_MODRM_BYTE_at,
    MODE,
    mymacros,
    cvlm,
    empty,
    Macro_Completed,
    empty_2,
    Name_refused,
    Could_not_open,
    Could_not_save,
    Records_skipped,
    Skipped_record,
    Refused_name,
    No_program,
    Too_large,
    COUNT
};
}  // namespace str_saving_loading

namespace str_arithmetic_unit {
// The name E also stands alone in the control unit, ISBQ, ram and register units. It is 0 in all
// five, so the unit passed to GameString is what tells them apart.
enum : int32_t { E, COUNT };
}  // namespace str_arithmetic_unit

namespace str_block_super {
// NOP is 0 here but 9 in str_block. The compiler cannot catch an index used with the wrong unit,
// since both arrive as plain integers.
enum : int32_t { NOP, empty, COUNT };
}  // namespace str_block_super

namespace str_block {
// Eleven texts for STRINGS_BLOCK; the unit has its own imm and empty and does not borrow those of
// str_block_scripts.
enum : int32_t {
    imm,
    t16_bit_immediate,
    t32_bit_immediate,
    Immediate_Value,
    No_Device,
    space,
    minus,
    Show_as,
    MAC,
    NOP,
    empty,
    COUNT
};
}  // namespace str_block

namespace str_blocks_frame {
// The largest group, 317 texts, for STRINGS_BLOCKS_FRAME. The instruction texts come first and the
// pane's own labels last, so an instruction inserted among the others shifts all the labels behind
// it.
enum : int32_t {
    imm,
    t8_bit_immediate,
    empty,
    t00,
    A_8_bit_1_byte,
    t16_bit_immediate,
    t00_00,
    A_16_bit_2_byte,
    t32_bit_immediate,
    t00_00_00_00,
    A_32_bit_4_byte,
    MOV,
    MOV_dest_src,
    t8B_r,
    r32,
    r_m32,
    dest,
    src,
    Moves_source_to_destination_leaving,
    MOV_Reverse,
    t89_r,
    Moves_source_to_destination_leaving_2,
    MOV_to_EAX,
    EAX,
    B8,
    imm32,
    src_imm,
    Moves_the_next_4_bytes,
    MOV_to_EBX,
    EBX,
    BB,
    Moves_the_next_4_bytes_2,
    MOV_to_ECX,
    ECX,
    B9,
    Moves_the_next_4_bytes_3,
    MOV_to_EDX,
    EDX,
    BA,
    Moves_the_next_4_bytes_4,
    MOV_to_ESP,
    ESP,
    BC,
    Moves_the_next_4_bytes_5,
    MOV_to_EBP,
    EBP,
    BD,
    Moves_the_next_4_bytes_6,
    MOV_to_ESI,
    ESI,
    BE,
    Moves_the_next_4_bytes_7,
    MOV_to_EDI,
    EDI,
    BF,
    Moves_the_next_4_bytes_8,
    PUSH,
    PUSH_imm32,
    t68,
    Pushes_an_32_bit_immediate,
    PUSH_r_m32,
    FF_6,
    Pushes_a_value_specified_in,
    POP,
    POP_to_EAX,
    t58,
    Copies_the_value_at_the,
    POP_to_EBX,
    t5B,
    Copies_the_value_at_the_2,
    POP_to_ECX,
    t59,
    Copies_the_value_at_the_3,
    POP_to_EDX,
    t5A,
    Copies_the_value_at_the_4,
    POP_to_ESP,
    t5C,
    Copies_the_value_at_the_5,
    POP_to_EBP,
    t5D,
    Copies_the_value_at_the_6,
    POP_to_ESI,
    t5E,
    Copies_the_value_at_the_7,
    POP_to_EDI,
    t5F,
    Copies_the_value_at_the_8,
    CMP,
    CMP_to_EAX,
    i32_EAX,
    t3D,
    Compares_an_immediate_32_bit,
    CMP_to_Reg,
    i32_Reg,
    t81_7,
    Compares_an_immediate_32_bit_2,
    LOOP,
    t127,
    E2,
    c8,
    Decrements_ECX_and_loops_if,
    JECXZ,
    E3,
    Jumps_to_an_offset_from,
    JMP,
    JMP_Relative,
    EB,
    relative_jump,
    Jumps_to_a_relative_position,
    JMP_Address,
    Addr,
    FF_4,
    r_m16_or_r_m32,
    address_jump,
    Jumps_to_an_address_specified,
    JA,
    JA_JMP_R_Above,
    t77,
    imm8,
    offset,
    Jumps_to_an_offset_from_2,
    JAE,
    JAE_JMP_R_Above,
    t73,
    Jumps_to_an_offset_from_3,
    JB,
    JB_JMP_R_Below,
    t72,
    Jumps_to_an_offset_from_4,
    JBE,
    JBE_JMP_R_Below,
    t76,
    Jumps_to_an_offset_from_5,
    JC,
    JC_JMP_R_if_Carry,
    Jumps_to_an_offset_from_6,
    JE,
    JE_JMP_R_if,
    t74,
    Jumps_to_an_offset_from_7,
    JZ,
    JZ_JMP_R_if_0,
    Jumps_to_an_offset_from_8,
    JG,
    JG_JMP_R_if,
    t7F,
    Jumps_to_an_offset_from_9,
    JGE,
    JGE_JMP_R_if,
    t7D,
    Jumps_to_an_offset_from_10,
    JL,
    JL_JMP_R_if,
    t7C,
    Jumps_to_an_offset_from_11,
    JLE,
    JLE_JMP_R_if,
    t7E,
    Jumps_to_an_offset_from_12,
    JO,
    JO_JMP_R_if_Overflow,
    t70,
    Jumps_to_an_offset_from_13,
    JNA,
    JNA_JMP_R_if_Above,
    JNAE,
    JNAE_JMP_R_if_Above,
    JNB,
    JNB_JMP_R_if_Below,
    JNBE,
    JNBE_JMP_R_if_Below,
    Jumps_to_an_offset_from_14,
    JNC,
    JNC_JMP_R_if_Carry,
    JNE,
    JNE_JMP_R_if,
    t75,
    Jumps_to_an_offset_from_15,
    JNG,
    JNG_JMP_R_if,
    Jumps_to_an_offset_from_16,
    JNGE,
    JNGE_JMP_R_if,
    Jumps_to_an_offset_from_17,
    JNL,
    JNL_JMP_R_if,
    JNLE,
    JNLE_JMP_R_if,
    Jumps_to_an_offset_from_18,
    JNO,
    JNO_JMP_R_if_Overflow,
    t71,
    Jumps_to_an_offset_from_19,
    ADD,
    ADD_to_EAX,
    t05,
    Adds_a_32_bit_immediate,
    ADD_imm32_to_r_m32,
    t81_0,
    Adds_a_32_bit_immediate_2,
    ADD_r32_to_r_m32,
    t01,
    Adds_a_the_value_of,
    SUB,
    SUB_EAX_imm32,
    t2D,
    Uses_the_ALU_to_subtract,
    SUB_Reg_imm32,
    t81_5,
    Subtracts_a_32_bit_immediate,
    SUB_Reg_R_m32,
    reg,
    t2B_r,
    r_m32_r32,
    Subtracts_a_register_or_memory,
    INC,
    INC_EAX,
    t40,
    Adds_1_to_EAX_The,
    INC_ECX,
    t41,
    Adds_1_to_ECX_The,
    INC_EDX,
    t42,
    Adds_1_to_EDX_The,
    INC_EBX,
    t43,
    Adds_1_to_EBX_The,
    INC_ESP,
    t44,
    Adds_1_to_ESP_The,
    INC_EBP,
    t45,
    Adds_1_to_EBP_The,
    INC_ESI,
    t46,
    Adds_1_to_ESI_The,
    INC_EDI,
    t47,
    Adds_1_to_EDI_The,
    IMUL,
    IMUL_EAX_r_m32,
    i_m32,
    F7_5,
    Multiplies_EAX_and_the_r,
    DEC,
    DEC_EAX,
    t48,
    Subtracts_1_from_EAX_The,
    DEC_ECX,
    t49,
    Subtracts_1_from_ECX_The,
    DEC_EDX,
    t4A,
    Subtracts_1_from_EDX_The,
    DEC_EBX,
    t4B,
    Subtracts_1_from_EBX_The,
    DEC_ESP,
    t4C,
    Subtracts_1_from_ESP_The,
    DEC_EBP,
    t4D,
    Subtracts_1_from_EBP_The,
    DEC_ESI,
    t4E,
    Subtracts_1_from_ESI_The,
    DEC_EDI,
    t4F,
    Subtracts_1_from_EDI_The,
    CALL,
    imm16_32,
    E8,
    Pushes_the_return_address_onto,
    RET,
    RETN,
    C3,
    Returns_EIP_to_the_address,
    IN,
    E5,
    Reads_a_value_from_the,
    HLT,
    F4,
    Stops_the_CPU,
    leftborder,
    pos,
    More,
    Runtime,
    Code,
    RAM_Code,
    Blocks,
    Shape,
    Lines,
    Grid,
    More_2,
    // The five names from here to Display_Buffer, 296 to 300, are the ones RamGrid_SectionBands
    // writes on its bands.
    text,
    data,
    bss,
    Stack,
    Display_Buffer,
    Tools,
    // From here to Import_Macro, 302 to 307, are the texts of the toolbox's six tools, in the
    // order of its table.
    imm8_2,
    imm16,
    imm32_2,
    label,
    Create_Macro,
    Import_Macro,
    Instruction_0_1_2,
    t0_1_2_3,
    Inspecting_0x,
    Instruction_0_Opcode_1,
    Empty_NOP,
    Show_reg,
    Show_jmps,
    // Written on the ghost of a carried label; label with a small l, 305, is the tool's text.
    Label,
    // A different entry from empty, which is 2. NewLabel passes this one when it constructs a
    // label record.
    empty_2,
    COUNT
};
}  // namespace str_blocks_frame

namespace str_component_control_unit {
// Pairs with STRINGS_COMPONENT_CONTROL_UNIT; a unit with a single text still has COUNT, here 1.
enum : int32_t { E, COUNT };
}  // namespace str_component_control_unit

namespace str_component_ISBQ {
// Pairs with STRINGS_COMPONENT_ISBQ.
enum : int32_t { E, COUNT };
}  // namespace str_component_ISBQ

namespace str_component_ram {
// Pairs with STRINGS_COMPONENT_RAM.
enum : int32_t { E, COUNT };
}  // namespace str_component_ram

namespace str_component {
// For STRINGS_COMPONENT itself, which does not share the texts of the three component units above.
enum : int32_t { empty, COUNT };
}  // namespace str_component

namespace str_con {
// Fifty-five texts for STRINGS_CON: the panels' names first, then the display modes and the
// controller's messages.
enum : int32_t {
    KB_Last_Char_ASCII,
    t8_Direction_DPAD,
    // From here to IN the entries come in pairs, a long name at an even index and its short form
    // right after it: 2 and 3 for EAX, up to 32 and 33 for IN.
    Extended_Accumulator_Register,
    EAX,
    Extended_Base_Register,
    EBX,
    Extended_Counter_Register,
    ECX,
    Extended_Data_Register,
    EDX,
    Extended_Stack_Pointer,
    ESP,
    Extended_Stack_Base_Pointer,
    EBP,
    Extended_Destination_Register,
    EDI,
    Extended_Source_Register,
    ESI,
    Arithmetic_Logic_Unit,
    ALU,
    Extended_Flags_Register,
    EFLAGS,
    Main_Memory,
    RAM,
    Extended_Instruction_Pointer,
    EIP,
    Instruction_Steam_Prefetch_Queue,
    ISBQ,
    Execution_Control_Unit,
    ECU,
    Output_Device,
    OUT,
    In_Ports,
    IN,
    Little_Endian_Hex,
    ASCII_Character,
    Pixel_Brightness,
    Input_Device_Port,
    RGBA_Color,
    Grid,
    Computer,
    Corvellan,
    x86,
    t0_1,
    Multiple_components_selected,
    No_component_selected,
    Selected_Component,
    Open,
    O,
    Switched_Pane,
    Save,
    New,
    Are_you_sure_you_want,
    cvlp,
    empty,
    COUNT
};
}  // namespace str_con

namespace str_EFlags_register {
// The names follow the x86 flags from the lowest bit up, but an index is not a bit number:
// reserved bits have no entry and IOPL takes two bits. ZF is index 3 here and bit 6 in the
// register.
enum : int32_t { CF, PF, AF, ZF, SF, TF, IF, DF, OF, IOPL, NT, RF, VM, AC, VIF, VIP, ID, COUNT };
}  // namespace str_EFlags_register

namespace str_extended_register {
// Inc and Dec are 9 and 10 here, texts apart from the INC and DEC of the blocks frame.
enum : int32_t { Data, X, H, L, Register_Editor, Signed, Unsigned, Reset, Invert, Inc, Dec, Two_s_Comp, empty, COUNT };
}  // namespace str_extended_register

namespace str_input_devices {
enum : int32_t { Input_Device_Ports, Port, colon_space, empty, COUNT };
}  // namespace str_input_devices

namespace str_label {
// Label is 2 in this unit and 315 in str_blocks_frame, so the index has to travel with its own
// unit.
enum : int32_t { Change_Color, Set_Label_Text, Label, Edit, Delete, empty, COUNT };
}  // namespace str_label

namespace str_Logoletter {
enum : int32_t { empty, COUNT };
}  // namespace str_Logoletter

namespace str_mod_rm_byte_block {
// The first eight, 0 to 7, stand in the order of the x86 r/m field in 32-bit addressing with mod
// 00: 4 means a SIB byte follows, and 5 a bare disp32. Reordering them would break that match.
enum : int32_t {
    EAX,
    ECX,
    EDX,
    EBX,
    Use_SIB,
    disp32,
    ESI,
    EDI,
    ModR_M,
    Register_Addressing_Mode,
    Src_REG,
    Dest_RM,
    minus,
    plus,
    Register_Indirect_Mode,
    Change_Mode,
    COUNT
};
}  // namespace str_mod_rm_byte_block

namespace str_obj_preloader {
// Ten texts for STRINGS_OBJ_PRELOADER, with indexes 0 to 9.
enum : int32_t {
    update_info_url,
    LaptopMode,
    Corvellan,
    id,
    status,
    result,
    version,
    null,
    Checking_For_Updates,
    empty,
    COUNT
};
}  // namespace str_obj_preloader

namespace str_output_device {
// t0 is the tenth entry, index 9, whatever its name suggests.
enum : int32_t {
    Monitor_RGBA_10x10px,
    Device_Driver_The_RGBA_monitor,
    space,
    Off,
    On,
    Output_Device,
    Clear_Disp_Buffer,
    Toggle_Power,
    empty,
    t0,
    No_display_number,
    COUNT
};
}  // namespace str_output_device

namespace str_program_frame {
// Eight texts, Log at 0 to Speed at 7, for STRINGS_PROGRAM_FRAME.
enum : int32_t { Log, System, STOP, Execute, Reset_EIP, Step, BIOS, Speed, COUNT };
}  // namespace str_program_frame

namespace str_register {
enum : int32_t { E, COUNT };
}  // namespace str_register

namespace str_runtime_settings {
enum : int32_t { Custom_Runtime, Steps_Per_Frame, COUNT };
}  // namespace str_runtime_settings

namespace str_v_operating_system {
// Thirty texts for STRINGS_V_OPERATING_SYSTEM. mymacro, mymacros_cvlm and mymacros are three
// entries, 0, 1 and 3, and empty and empty_2 are 6 and 26.
enum : int32_t {
    mymacro,
    mymacros_cvlm,
    cvlm,
    mymacros,
    There_was_an_issue_opening,
    colon_colon,
    empty,
    BLOCK,
    MAC,
    COMBO,
    none,
    This_macro_is_created_by,
    Macro_Imported_Find_it_at,
    Files,
    myprograms_cvlp,
    Macro_Maker,
    First_Address_Included,
    Last_Address_Included,
    Total_Length,
    Generate_Macro,
    Enter_Macro_Name,
    Enter_First_Address,
    Enter_Last_Address,
    My_Macros,
    An_Update_is_Available,
    Get_it_now,
    empty_2,
    homepage,
    New_Version_0_This_Version,
    version,
    COUNT
};
}  // namespace str_v_operating_system

// The texts of one unit, in build order.
struct GameStringTexts {
    // Not read when the values are built or released; those steps go by texts and count.
    const char* unit;
    // The values wrap these characters where they lie, so the array and its texts must stay valid
    // until the release at exit.
    const char* const* texts;
    // Sets how many values are allocated, built and later released. It should equal the COUNT of
    // the unit's enum, because GameString does not check an index against it.
    int32_t count;
};
// Must be listed in GameStringUnit order, as the unit number is the index. An initialiser with too
// few rows still compiles and leaves the rest zeroed, so those units would be built with no
// strings at all.
extern const GameStringTexts kGameStringTexts[STRINGS_UNIT_COUNT];

// Builds every constant once (later calls do nothing) and has them released at exit.
void GameStrings_Build();
// The constant; copy it, never write to it.
const RValue& GameString(GameStringUnit unit, int32_t index);

}  // namespace game
