// Every routine of the compiled game, in the order of its code entries.
#pragma once

#include <cstdint>

// Declares the callable routines of the compiled game and holds no logic or state of its own. They
// come in two shapes: scripts and nested functions take self, other, a result pointer and a
// counted argument array and return an RValue pointer, while object events take only self and
// other and return nothing. Scripts come first, in groups that each open with a GlobalScript
// entry; object events follow, grouped by object, with the functions nested in an event listed
// after it. Within a shape the types are identical, so the name alone tells two routines apart.
class CInstance;
// Naming the two types is enough here because the declarations use them only through pointers;
// code that reads a field or creates an object needs the full definition. Both stand outside
// namespace game: inside it they would declare new types, game::CInstance and game::RValue, and a
// definition taking the global types would no longer match. Keep the words class and struct in
// step with the full definitions, since some compilers build that keyword into the linker name.
struct RValue;

namespace game {

// First of nine GlobalScript entries. Each opens a group that lasts until the next one, so this
// group ends with update_blocks_in_system, just before GlobalScript_drawing. The entry has the
// same signature as the scripts behind it, so one function pointer type can hold both.
RValue* qwl_GlobalScript_block_scripts(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The arguments travel in argc and args, so the C++ type says nothing about how many a script
// expects or in what order. A call that passes too few still compiles. Neither the pointers in
// args nor the values behind them are const, which leaves a script free to write through them.
RValue* qwl_Script_destroy_block(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The name reads in parts: struct number 0, nested in place_block, in the group block_scripts. The
// numbers form one series through the whole list, from 0 here to 110 under v_operating_system, and
// do not restart when the host or the group changes.
RValue* qwl_Script____struct___0_at_place_block_block_scripts(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___1_at_place_block_block_scripts(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
// Among the scripts a host comes after its struct functions, so 0 and 1 stand above place_block.
// For object events it is the other way round: the event comes first and its functions follow.
RValue* qwl_Script_place_block(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The name place_block is also the start of place_block_value_32bits, so a text search for the
// shorter one finds both. Compare the whole host name: struct 2 belongs to the longer script, 0
// and 1 to the shorter.
RValue* qwl_Script____struct___2_at_place_block_value_32bits_block_scripts(CInstance* self, CInstance* other,
                                                                           RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_place_block_value_32bits(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                            RValue** args);
RValue* qwl_Script_update_blocks_in_system(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                           RValue** args);
// This group runs to draw_jump_arrow and holds struct functions 3, 4 and 5, with one host each:
// highlight_component, pulse_from_to and summon_logo. The ending _drawing on those names is the
// name of this group and not part of the host's name.
RValue* qwl_GlobalScript_drawing(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_draw_rectangle_outline(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                          RValue** args);
RValue* qwl_Script_gold_pins(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_overlap(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_draw_label(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_string_shorten(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script____struct___3_at_highlight_component_drawing(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args);
// The words are the reverse of the object component_highlight further down. The two are separate:
// this one is a script with a result and arguments, while the object has events that take only
// self and other.
RValue* qwl_Script_highlight_component(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script____struct___4_at_pulse_from_to_drawing(CInstance* self, CInstance* other, RValue* result,
                                                          int32_t argc, RValue** args);
RValue* qwl_Script_pulse_from_to(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Standing next to a struct function does not make a script its host. This one sits between
// pulse_from_to, host of struct 4, and struct 5, whose name points to summon_logo; neither struct
// function names drop_shadow.
RValue* qwl_Script_drop_shadow(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script____struct___5_at_summon_logo_drawing(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                                        RValue** args);
RValue* qwl_Script_summon_logo(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_draw_jump_arrow(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The capital D belongs to the symbol, and C++ names are case-sensitive, so hex_dec would be an
// undeclared name. Six scripts follow in this group, none of them with a struct function.
RValue* qwl_GlobalScript_hex_Dec(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_dec_to_hex(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The three format_hex scripts share one signature, so the compiler accepts any of them in place
// of another. The last has no final s: a name built from a number plus "bytes" gives
// format_hex_2bytes for 2, which exists, but format_hex_1bytes for 1, which does not.
RValue* qwl_Script_format_hex_4bytes(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_format_hex_2bytes(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_format_hex_1byte(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// This and dec_to_hex differ only in the order of the words, and their types are equal, so a
// mixed-up call would compile without complaint.
RValue* qwl_Script_hex_to_dec(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_dec_to_bin(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The largest script group, with 19 scripts from interpret to mul. It has a single struct
// function, number 6, hosted by interpret.
RValue* qwl_GlobalScript_live_system(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script____struct___6_at_interpret_live_system(CInstance* self, CInstance* other, RValue* result,
                                                          int32_t argc, RValue** args);
RValue* qwl_Script_interpret(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Short names such as mov, add, loop and call stay clear of other identifiers through the
// qwl_Script_ prefix and the namespace. As the scripts all have one signature, a table of function
// pointers can hold them without casts; a parameter added to just one of them would end that.
RValue* qwl_Script_mov(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_jmp(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_add(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_hlt(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_push(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_pop(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The scripts of this group are not sorted by name or by kind: alu_calculate stands between pop
// and sub, and mul comes last, after get_input. C++ does not care about the order of declarations,
// but this list follows the code entries, so a new routine goes at the position of its entry and
// the list should not be sorted.
RValue* qwl_Script_alu_calculate(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_sub(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_cmp(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_inc(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// A script of its own, unrelated by name structure to dec_to_hex and dec_to_bin in the hex_Dec
// group. Searching for qwl_Script_dec finds all three; with the opening parenthesis added it finds
// only this one.
RValue* qwl_Script_dec(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_loop(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_update_dest_value(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_expand_macro(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// To C++ this and ret are two ordinary functions. Both return an RValue pointer to whoever called
// them, and nothing in their types ties one to the other or sets an order between them.
RValue* qwl_Script_call(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_ret(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_get_input(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_mul(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The group is spelled modRM and its two scripts modrm, so a case-sensitive search for one
// spelling misses the other. The object mod_rm_byte_block further down uses a third spelling, with
// an underscore.
RValue* qwl_GlobalScript_modRM_SIB(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// This script and get_modrm_dest have the same types throughout. Exchanging the two at a call site
// raises no compile error, so the name has to be checked by eye.
RValue* qwl_Script_get_modrm_source(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_get_modrm_dest(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// A group of one script, get_program_info. The object with a similar name is obj_preloader, where
// obj_ is part of the object's name; its events are listed in the object section and have the
// other signature.
RValue* qwl_GlobalScript_preloader_scripts(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                           RValue** args);
RValue* qwl_Script_get_program_info(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The plural names this script group, which holds update_register_data and data_to_decimal. The
// singular, register, is an object in the second half of the list with events of its own.
RValue* qwl_GlobalScript_registers(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_update_register_data(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_data_to_decimal(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_GlobalScript_saving_loading(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_save_program(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Here too the shorter name, save_program, is the start of the longer one. A rename by plain text
// replacement would change both.
RValue* qwl_Script_save_program_as(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Structs 7, 8 and 9 share the host load_program. The number is part of the C++ symbol, so
// renumbering one means changing its declaration, its definition and its uses together, and
// shifting the series would do this to every later struct function. The host in the name keeps
// symbols distinct even where two hosts carry the same number.
RValue* qwl_Script____struct___7_at_load_program_saving_loading(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args);
RValue* qwl_Script____struct___8_at_load_program_saving_loading(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args);
RValue* qwl_Script____struct___9_at_load_program_saving_loading(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args);
RValue* qwl_Script_load_program(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// The last script of the saving_loading group. It follows load_program but hosts no struct
// function: 7 to 9 name load_program, and the next number, 10, belongs to an object event.
RValue* qwl_Script_generate_macro(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Last of the GlobalScript groups, with doBios as its one script. The object events begin right
// after it, and the signature changes there.
RValue* qwl_GlobalScript_script_bios(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
RValue* qwl_Script_doBios(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// From here on the list holds object events, with nested functions in the script shape between
// them. An event's pointer type is void (*)(CInstance*, CInstance*). Calling one through the
// script pointer type is undefined behaviour in C++, so code that keeps both kinds in one table
// has to record which kind each entry is. Since self and other have the same type, passing them in
// the wrong order also goes unnoticed by the compiler.
void qwl_Object_arithmetic_unit_Create_0(CInstance* self, CInstance* other);
// To split an event name, drop the prefix qwl_Object_ and take the last two parts as the event.
// Here Draw and 0 come off the end and leave arithmetic_unit as the object. Splitting at the first
// underscore would give the wrong object.
void qwl_Object_arithmetic_unit_Draw_0(CInstance* self, CInstance* other);
// The object is block_super, and this is its only routine. It is easily read as an event of block,
// whose own three routines follow.
void qwl_Object_block_super_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_block_Create_0(CInstance* self, CInstance* other);
void qwl_Object_block_Draw_64(CInstance* self, CInstance* other);
// Listed last for block, behind Create_0 and Draw_64. The position in the list follows the code
// entries and says nothing about when an event is called, so do not read a running order out of
// it.
void qwl_Object_block_PreCreate_0(CInstance* self, CInstance* other);
// Hosts 79 struct functions, numbers 10 to 88, more than any other routine in the list. They are
// declared directly below it, before the object's next event, Step_0.
void qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other);
// Under an event the part after _at_ is the event's full name, with qwl_Object_ and the event
// number. Under a script it is the host followed by the group, as in
// 0_at_place_block_block_scripts. Code that takes these names apart has to handle both forms.
RValue* qwl_Script____struct___10_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___11_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___12_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___13_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___14_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___15_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___16_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___17_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___18_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___19_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___20_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___21_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___22_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___23_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
// The functions of this run differ only in their number. A slip such as 42 for 24 still names a
// declared function with the right type, so it compiles and links and then runs the wrong one.
RValue* qwl_Script____struct___24_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___25_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___26_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___27_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___28_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___29_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___30_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___31_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___32_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___33_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___34_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___35_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___36_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___37_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___38_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___39_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___40_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___41_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___42_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___43_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___44_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___45_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___46_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___47_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___48_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___49_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___50_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___51_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___52_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___53_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___54_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___55_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___56_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___57_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___58_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___59_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___60_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___61_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___62_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___63_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___64_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___65_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___66_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___67_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___68_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___69_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___70_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___71_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___72_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___73_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___74_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___75_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___76_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___77_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___78_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___79_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___80_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___81_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___82_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___83_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___84_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___85_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___86_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
RValue* qwl_Script____struct___87_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
// The last struct function of this Create_0: 88 - 10 + 1 = 79 in all. The series goes on with 89
// under the same object's Draw_64, so one object can host struct functions from more than one
// event.
RValue* qwl_Script____struct___88_at_qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                      int32_t argc, RValue** args);
void qwl_Object_blocks_frame_Step_0(CInstance* self, CInstance* other);
// This is the only object that lists Draw_64 ahead of Draw_0; the others that have both list
// Draw_0 first. The two have the same type, so a definition placed under the wrong one of these
// names would still link.
void qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance* other);
// Structs 89 and 90 name Draw_64 as their host, not Create_0. The event at the end of the name is
// what separates them from the 79 above, since the object is the same.
RValue* qwl_Script____struct___89_at_qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance* other, RValue* result,
                                                                     int32_t argc, RValue** args);
RValue* qwl_Script____struct___90_at_qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance* other, RValue* result,
                                                                     int32_t argc, RValue** args);
void qwl_Object_blocks_frame_Draw_0(CInstance* self, CInstance* other);
// Four objects whose names start with component_ come before the plain component: control_unit,
// highlight, ISBQ and ram. The shared start creates no link in C++; each object has its own set of
// functions.
void qwl_Object_component_control_unit_Create_0(CInstance* self, CInstance* other);
void qwl_Object_component_control_unit_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_component_control_unit_PreCreate_0(CInstance* self, CInstance* other);
// Unlike the other three component_ objects, this one has a Step_0 and no PreCreate_0. Code that
// walks the objects cannot expect the same set of events from each.
void qwl_Object_component_highlight_Create_0(CInstance* self, CInstance* other);
void qwl_Object_component_highlight_Step_0(CInstance* self, CInstance* other);
void qwl_Object_component_highlight_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_component_ISBQ_Create_0(CInstance* self, CInstance* other);
// A nested function with a name of its own in place of a struct number. It takes no number from
// the series, which stands at 90 before it and goes on with 91 under con. The _at_ ending ties it
// to this event and keeps a short name like update_data from clashing.
RValue* qwl_Script_update_data_at_qwl_Object_component_ISBQ_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                     int32_t argc, RValue** args);
void qwl_Object_component_ISBQ_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_component_ISBQ_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_component_ram_Create_0(CInstance* self, CInstance* other);
void qwl_Object_component_ram_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_component_ram_PreCreate_0(CInstance* self, CInstance* other);
// These four routines belong to the object named just component. A search for
// qwl_Object_component_ also finds the four longer names above, so include the event, as in
// qwl_Object_component_Create_0.
void qwl_Object_component_Create_0(CInstance* self, CInstance* other);
void qwl_Object_component_Step_0(CInstance* self, CInstance* other);
void qwl_Object_component_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_component_PreCreate_0(CInstance* self, CInstance* other);
// Hosts 18 struct functions, numbers 91 to 108, and then the named function asciiCMP. After the
// Create_0 of blocks_frame this is the event with the most nested functions.
void qwl_Object_con_Create_0(CInstance* self, CInstance* other);
RValue* qwl_Script____struct___91_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___92_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___93_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___94_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___95_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___96_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___97_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___98_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
RValue* qwl_Script____struct___99_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                             int32_t argc, RValue** args);
// The numbers have three digits from here on. Sorted as text, 100 to 108 would land before 91,
// because the character 1 comes before 9; compare them as integers to keep the order of this list.
RValue* qwl_Script____struct___100_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___101_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___102_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___103_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___104_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___105_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___106_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___107_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
RValue* qwl_Script____struct___108_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args);
// Named, so it falls outside the numbered series, and it closes the nested functions of this
// Create_0. It has the script signature although it lies between events, so its position in the
// list does not tell which shape it has.
RValue* qwl_Script_asciiCMP_at_qwl_Object_con_Create_0(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                                       RValue** args);
void qwl_Object_con_Step_0(CInstance* self, CInstance* other);
void qwl_Object_con_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_con_Draw_64(CInstance* self, CInstance* other);
// Three objects have register in their name: this one, extended_register and register itself,
// which comes much later, after pulse_wire. This one and register have a PreCreate_0, while
// extended_register has none.
void qwl_Object_EFlags_register_Create_0(CInstance* self, CInstance* other);
void qwl_Object_EFlags_register_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_EFlags_register_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_extended_register_Create_0(CInstance* self, CInstance* other);
void qwl_Object_extended_register_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_extended_register_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_GpuFriendlyDraw_Create_0(CInstance* self, CInstance* other);
// The only Draw_73 in the list. This object has neither Draw_0 nor Draw_64, so code that looks for
// an object's drawing under those two numbers alone would find nothing here.
void qwl_Object_GpuFriendlyDraw_Draw_73(CInstance* self, CInstance* other);
// The only object with all five of Create_0, Step_0, Draw_0, Draw_64 and PreCreate_0. Its name is
// plural, while its counterpart in spelling, output_device, is singular.
void qwl_Object_input_devices_Create_0(CInstance* self, CInstance* other);
void qwl_Object_input_devices_Step_0(CInstance* self, CInstance* other);
void qwl_Object_input_devices_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_input_devices_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_input_devices_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_label_Create_0(CInstance* self, CInstance* other);
// A nested function that carries anon and the number 68 where others have a name or a struct
// number. The 68 is not part of the struct series, whose own number 68 belongs to blocks_frame.
// The name holds _at_ twice, so the host is what follows the second one.
RValue* qwl_Script_anon_at_68_at_qwl_Object_label_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                           int32_t argc, RValue** args);
void qwl_Object_label_Step_0(CInstance* self, CInstance* other);
void qwl_Object_label_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_label_PreCreate_0(CInstance* self, CInstance* other);
// Logoletter draws through Draw_0 alone and label, just above, through Draw_64 alone. Their other
// events match: Create_0, Step_0 and PreCreate_0.
void qwl_Object_Logoletter_Create_0(CInstance* self, CInstance* other);
void qwl_Object_Logoletter_Step_0(CInstance* self, CInstance* other);
void qwl_Object_Logoletter_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_Logoletter_PreCreate_0(CInstance* self, CInstance* other);
// A long object name with underscores of its own: removing Create and 0 from the end leaves
// mod_rm_byte_block. It ends in block but is separate from the object block, whose routines stand
// near the start of the object section.
void qwl_Object_mod_rm_byte_block_Create_0(CInstance* self, CInstance* other);
RValue* qwl_Script_update_mode_at_qwl_Object_mod_rm_byte_block_Create_0(CInstance* self, CInstance* other,
                                                                        RValue* result, int32_t argc, RValue** args);
void qwl_Object_mod_rm_byte_block_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_mod_rm_byte_block_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_mod_rm_byte_block_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_obj_preloader_Create_0(CInstance* self, CInstance* other);
// The one event of the kind Other in the list. Like every event it receives only self and other,
// so any data it works on has to reach it by a route other than C++ arguments.
void qwl_Object_obj_preloader_Other_62(CInstance* self, CInstance* other);
void qwl_Object_obj_preloader_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_obj_preloader_Draw_64(CInstance* self, CInstance* other);
// This object has a single routine and no Create_0. Apart from block_super, the other objects have
// at least two, so a lookup that takes a Create_0 for granted fails for these two.
void qwl_Object_outgoing_links_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_output_device_Create_0(CInstance* self, CInstance* other);
// The object's name appears twice, once in the function's own name and once in the host after
// _at_. Cut at _at_ to separate them: update_output_device on the left, the Create_0 event on the
// right.
RValue* qwl_Script_update_output_device_at_qwl_Object_output_device_Create_0(CInstance* self, CInstance* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args);
void qwl_Object_output_device_Step_0(CInstance* self, CInstance* other);
void qwl_Object_output_device_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_output_device_Draw_64(CInstance* self, CInstance* other);
void qwl_Object_program_frame_Create_0(CInstance* self, CInstance* other);
void qwl_Object_program_frame_Draw_64(CInstance* self, CInstance* other);
// The script with a similar name is pulse_from_to, which hosts struct 4 in the drawing group. This
// object hosts no nested functions.
void qwl_Object_pulse_wire_Create_0(CInstance* self, CInstance* other);
void qwl_Object_pulse_wire_Step_0(CInstance* self, CInstance* other);
void qwl_Object_pulse_wire_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_pulse_wire_PreCreate_0(CInstance* self, CInstance* other);
// The object is register, though the names EFlags_register and extended_register end in the same
// word. Searching with the full prefix, qwl_Object_register_, leaves those two out.
void qwl_Object_register_Create_0(CInstance* self, CInstance* other);
void qwl_Object_register_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_register_PreCreate_0(CInstance* self, CInstance* other);
void qwl_Object_runtime_settings_Create_0(CInstance* self, CInstance* other);
void qwl_Object_runtime_settings_Step_0(CInstance* self, CInstance* other);
void qwl_Object_runtime_settings_Draw_64(CInstance* self, CInstance* other);
// Four functions are nested here: update_macros, structs 109 and 110, and import_macro. Both
// listing orders meet in this block, as the event stands before everything nested in it, while
// import_macro, being a host itself, stands after its own two struct functions.
void qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other);
RValue* qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other,
                                                                           RValue* result, int32_t argc, RValue** args);
// Nested two levels deep: struct 109 lies in import_macro, which lies in this Create_0. Only the
// first level is marked with _at_; the event follows import_macro after a plain underscore, so a
// split at _at_ returns both hosts as one piece.
RValue* qwl_Script____struct___109_at_import_macro_qwl_Object_v_operating_system_Create_0(CInstance* self,
                                                                                          CInstance* other,
                                                                                          RValue* result, int32_t argc,
                                                                                          RValue** args);
// The highest number of the series, which makes 111 struct functions from 0 to 110.
RValue* qwl_Script____struct___110_at_import_macro_qwl_Object_v_operating_system_Create_0(CInstance* self,
                                                                                          CInstance* other,
                                                                                          RValue* result, int32_t argc,
                                                                                          RValue** args);
// Host of structs 109 and 110. Its own name does have _at_ before the event, unlike the combined
// host name inside those two, so the text after _at_ in their names does not equal this function's
// name.
RValue* qwl_Script_import_macro_at_qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other,
                                                                          RValue* result, int32_t argc, RValue** args);
void qwl_Object_v_operating_system_Draw_64(CInstance* self, CInstance* other);

}  // namespace game
