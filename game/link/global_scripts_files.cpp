// The init routines of the global script files: each binds the functions of
// its file, in declaration order, as methods of the global object.
#include "game/link/global_scripts.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

// Puts the block functions on the global object. In each bind the row gives the variable and the
// second argument the code; a mismatched pair would still compile, so the two names on a line have
// to agree.
RValue* qwl_GlobalScript_block_scripts(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_block_scripts");
    // Set before the binds, so the caller's slot holds undefined as the answer; these routines
    // bind and return no value of their own.
    RValue_InitUndefined(result);
    BindGlobalFunction(row_destroy_block, qwl_Script_destroy_block);
    BindGlobalFunction(row_place_block, qwl_Script_place_block);
    BindGlobalFunction(row_place_block_value_32bits, qwl_Script_place_block_value_32bits);
    // Its body is in game/editor/update_blocks_in_system.cpp, which refreshes the processor panels
    // after a cell has changed.
    BindGlobalFunction(row_update_blocks_in_system, qwl_Script_update_blocks_in_system);
    return result;
}

// Binds the shared drawing helpers. The binds only store methods and call none of them, so a
// helper may use another that is bound further down.
RValue* qwl_GlobalScript_drawing(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_drawing");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_draw_rectangle_outline, qwl_Script_draw_rectangle_outline);
    BindGlobalFunction(row_gold_pins, qwl_Script_gold_pins);
    BindGlobalFunction(row_overlap, qwl_Script_overlap);
    BindGlobalFunction(row_draw_label, qwl_Script_draw_label);
    BindGlobalFunction(row_string_shorten, qwl_Script_string_shorten);
    // This one and pulse_from_to are what update_blocks_in_system calls, by script row, to mark
    // the panels it touched.
    BindGlobalFunction(row_highlight_component, qwl_Script_highlight_component);
    BindGlobalFunction(row_pulse_from_to, qwl_Script_pulse_from_to);
    // Toolbox_Draw calls this by script row with the four corners of its box.
    BindGlobalFunction(row_drop_shadow, qwl_Script_drop_shadow);
    BindGlobalFunction(row_summon_logo, qwl_Script_summon_logo);
    BindGlobalFunction(row_draw_jump_arrow, qwl_Script_draw_jump_arrow);
    return result;
}

// Binds the number conversions. The three format_hex functions are separate globals, one for each
// byte size, so a caller picks the size by name and not by an argument.
RValue* qwl_GlobalScript_hex_Dec(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_hex_Dec");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_dec_to_hex, qwl_Script_dec_to_hex);
    BindGlobalFunction(row_format_hex_4bytes, qwl_Script_format_hex_4bytes);
    BindGlobalFunction(row_format_hex_2bytes, qwl_Script_format_hex_2bytes);
    BindGlobalFunction(row_format_hex_1byte, qwl_Script_format_hex_1byte);
    BindGlobalFunction(row_hex_to_dec, qwl_Script_hex_to_dec);
    BindGlobalFunction(row_dec_to_bin, qwl_Script_dec_to_bin);
    return result;
}

// Binds the interpreter, the instruction functions it is grouped with, and their helpers. A new
// instruction function needs a line here to exist as a global; its body and its variable row do
// not put it there.
RValue* qwl_GlobalScript_live_system(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_live_system");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_interpret, qwl_Script_interpret);
    BindGlobalFunction(row_mov, qwl_Script_mov);
    BindGlobalFunction(row_jmp, qwl_Script_jmp);
    BindGlobalFunction(row_add, qwl_Script_add);
    BindGlobalFunction(row_hlt, qwl_Script_hlt);
    BindGlobalFunction(row_push, qwl_Script_push);
    BindGlobalFunction(row_pop, qwl_Script_pop);
    BindGlobalFunction(row_alu_calculate, qwl_Script_alu_calculate);
    BindGlobalFunction(row_sub, qwl_Script_sub);
    BindGlobalFunction(row_cmp, qwl_Script_cmp);
    BindGlobalFunction(row_inc, qwl_Script_inc);
    BindGlobalFunction(row_dec, qwl_Script_dec);
    BindGlobalFunction(row_loop, qwl_Script_loop);
    BindGlobalFunction(row_update_dest_value, qwl_Script_update_dest_value);
    // The counterpart generate_macro is bound by the saving_loading routine, so the macro
    // functions are spread over two init routines.
    BindGlobalFunction(row_expand_macro, qwl_Script_expand_macro);
    BindGlobalFunction(row_call, qwl_Script_call);
    BindGlobalFunction(row_ret, qwl_Script_ret);
    BindGlobalFunction(row_get_input, qwl_Script_get_input);
    BindGlobalFunction(row_mul, qwl_Script_mul);
    return result;
}

// Source and destination are two functions with alike names; swapping their routines here would
// exchange the operands for code that calls them through the globals.
RValue* qwl_GlobalScript_modRM_SIB(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_modRM_SIB");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_get_modrm_source, qwl_Script_get_modrm_source);
    BindGlobalFunction(row_get_modrm_dest, qwl_Script_get_modrm_dest);
    return result;
}

// A single bind, in the same shape as the longer routines: trace frame, undefined result, bind,
// return.
RValue* qwl_GlobalScript_preloader_scripts(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_preloader_scripts");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_get_program_info, qwl_Script_get_program_info);
    return result;
}

// Binds the register helpers as globals; the method is bound to the global object, not to a
// register's instance.
RValue* qwl_GlobalScript_registers(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_registers");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_update_register_data, qwl_Script_update_register_data);
    BindGlobalFunction(row_data_to_decimal, qwl_Script_data_to_decimal);
    return result;
}

// Binds the functions for programs and generate_macro. The update_macros that the toolbox calls is
// not among them: it is looked up as a member of the operating system's instance.
RValue* qwl_GlobalScript_saving_loading(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_saving_loading");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_save_program, qwl_Script_save_program);
    BindGlobalFunction(row_save_program_as, qwl_Script_save_program_as);
    BindGlobalFunction(row_load_program, qwl_Script_load_program);
    BindGlobalFunction(row_generate_macro, qwl_Script_generate_macro);
    return result;
}

// Binds doBios alone. Like the others, it leaves self, other and the arguments unnamed because
// binding needs none of them.
RValue* qwl_GlobalScript_script_bios(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    StackTraceFrame frame("qwl_GlobalScript_script_bios");
    RValue_InitUndefined(result);
    BindGlobalFunction(row_doBios, qwl_Script_doBios);
    return result;
}

}  // namespace game
