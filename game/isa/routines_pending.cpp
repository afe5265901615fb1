// The routines whose bodies arrive with the game's later work: each one is
// present in the script table and does nothing yet (a script answers undefined).
#include <string>

#include "game/isa/routines.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"

namespace game {

#define GAME_PENDING_SCRIPT(routine, name)                                     \
    RValue* routine(CInstance*, CInstance*, RValue* result, int32_t, RValue**) \
    {                                                                          \
        StackTraceFrame frame(name);                                           \
        RValue_InitUndefined(result);                                          \
        return result;                                                         \
    }
#define GAME_PENDING_EVENT(routine, name) \
    void routine(CInstance*, CInstance*) { StackTraceFrame frame(name); }

GAME_PENDING_SCRIPT(qwl_Script_destroy_block, "qwl_Script_destroy_block")
GAME_PENDING_SCRIPT(qwl_Script____struct___0_at_place_block_block_scripts,
                    "qwl_Script____struct___0@place_block_block_scripts")
GAME_PENDING_SCRIPT(qwl_Script____struct___1_at_place_block_block_scripts,
                    "qwl_Script____struct___1@place_block_block_scripts")
GAME_PENDING_SCRIPT(qwl_Script_place_block, "qwl_Script_place_block")
GAME_PENDING_SCRIPT(qwl_Script____struct___2_at_place_block_value_32bits_block_scripts,
                    "qwl_Script____struct___2@place_block_value_32bits_block_scripts")
GAME_PENDING_SCRIPT(qwl_Script_place_block_value_32bits, "qwl_Script_place_block_value_32bits")
GAME_PENDING_SCRIPT(qwl_Script_update_blocks_in_system, "qwl_Script_update_blocks_in_system")
GAME_PENDING_SCRIPT(qwl_Script_draw_jump_arrow, "qwl_Script_draw_jump_arrow")
GAME_PENDING_SCRIPT(qwl_Script____struct___6_at_interpret_live_system, "qwl_Script____struct___6@interpret_live_system")
GAME_PENDING_SCRIPT(qwl_Script_interpret, "qwl_Script_interpret")
GAME_PENDING_SCRIPT(qwl_Script_mov, "qwl_Script_mov")
GAME_PENDING_SCRIPT(qwl_Script_jmp, "qwl_Script_jmp")
GAME_PENDING_SCRIPT(qwl_Script_add, "qwl_Script_add")
GAME_PENDING_SCRIPT(qwl_Script_hlt, "qwl_Script_hlt")
GAME_PENDING_SCRIPT(qwl_Script_push, "qwl_Script_push")
GAME_PENDING_SCRIPT(qwl_Script_pop, "qwl_Script_pop")
GAME_PENDING_SCRIPT(qwl_Script_alu_calculate, "qwl_Script_alu_calculate")
GAME_PENDING_SCRIPT(qwl_Script_sub, "qwl_Script_sub")
GAME_PENDING_SCRIPT(qwl_Script_cmp, "qwl_Script_cmp")
GAME_PENDING_SCRIPT(qwl_Script_inc, "qwl_Script_inc")
GAME_PENDING_SCRIPT(qwl_Script_dec, "qwl_Script_dec")
GAME_PENDING_SCRIPT(qwl_Script_loop, "qwl_Script_loop")
GAME_PENDING_SCRIPT(qwl_Script_update_dest_value, "qwl_Script_update_dest_value")
GAME_PENDING_SCRIPT(qwl_Script_expand_macro, "qwl_Script_expand_macro")
GAME_PENDING_SCRIPT(qwl_Script_call, "qwl_Script_call")
GAME_PENDING_SCRIPT(qwl_Script_ret, "qwl_Script_ret")
GAME_PENDING_SCRIPT(qwl_Script_get_input, "qwl_Script_get_input")
GAME_PENDING_SCRIPT(qwl_Script_mul, "qwl_Script_mul")
GAME_PENDING_SCRIPT(qwl_Script_get_modrm_source, "qwl_Script_get_modrm_source")
GAME_PENDING_SCRIPT(qwl_Script_get_modrm_dest, "qwl_Script_get_modrm_dest")
GAME_PENDING_SCRIPT(qwl_Script_get_program_info, "qwl_Script_get_program_info")
GAME_PENDING_SCRIPT(qwl_Script_save_program, "qwl_Script_save_program")
GAME_PENDING_SCRIPT(qwl_Script_save_program_as, "qwl_Script_save_program_as")
GAME_PENDING_SCRIPT(qwl_Script____struct___7_at_load_program_saving_loading,
                    "qwl_Script____struct___7@load_program_saving_loading")
GAME_PENDING_SCRIPT(qwl_Script____struct___8_at_load_program_saving_loading,
                    "qwl_Script____struct___8@load_program_saving_loading")
GAME_PENDING_SCRIPT(qwl_Script____struct___9_at_load_program_saving_loading,
                    "qwl_Script____struct___9@load_program_saving_loading")
GAME_PENDING_SCRIPT(qwl_Script_load_program, "qwl_Script_load_program")
GAME_PENDING_SCRIPT(qwl_Script_generate_macro, "qwl_Script_generate_macro")
GAME_PENDING_SCRIPT(qwl_Script_doBios, "qwl_Script_doBios")
GAME_PENDING_EVENT(qwl_Object_block_super_PreCreate_0, "qwl_Object_block_super_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_block_Create_0, "qwl_Object_block_Create_0")
GAME_PENDING_EVENT(qwl_Object_block_Draw_64, "qwl_Object_block_Draw_64")
GAME_PENDING_EVENT(qwl_Object_block_PreCreate_0, "qwl_Object_block_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_blocks_frame_Step_0, "qwl_Object_blocks_frame_Step_0")
GAME_PENDING_EVENT(qwl_Object_blocks_frame_Draw_64, "qwl_Object_blocks_frame_Draw_64")
GAME_PENDING_SCRIPT(qwl_Script____struct___89_at_qwl_Object_blocks_frame_Draw_64,
                    "qwl_Script____struct___89@qwl_Object_blocks_frame_Draw_64")
GAME_PENDING_SCRIPT(qwl_Script____struct___90_at_qwl_Object_blocks_frame_Draw_64,
                    "qwl_Script____struct___90@qwl_Object_blocks_frame_Draw_64")
GAME_PENDING_EVENT(qwl_Object_blocks_frame_Draw_0, "qwl_Object_blocks_frame_Draw_0")
GAME_PENDING_EVENT(qwl_Object_component_ram_Create_0, "qwl_Object_component_ram_Create_0")
GAME_PENDING_EVENT(qwl_Object_component_ram_Draw_0, "qwl_Object_component_ram_Draw_0")
GAME_PENDING_EVENT(qwl_Object_component_ram_PreCreate_0, "qwl_Object_component_ram_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_con_Draw_0, "qwl_Object_con_Draw_0")
GAME_PENDING_EVENT(qwl_Object_con_Draw_64, "qwl_Object_con_Draw_64")
GAME_PENDING_EVENT(qwl_Object_extended_register_Draw_64, "qwl_Object_extended_register_Draw_64")
GAME_PENDING_EVENT(qwl_Object_GpuFriendlyDraw_Create_0, "qwl_Object_GpuFriendlyDraw_Create_0")
GAME_PENDING_EVENT(qwl_Object_GpuFriendlyDraw_Draw_73, "qwl_Object_GpuFriendlyDraw_Draw_73")
GAME_PENDING_EVENT(qwl_Object_input_devices_Create_0, "qwl_Object_input_devices_Create_0")
GAME_PENDING_EVENT(qwl_Object_input_devices_Step_0, "qwl_Object_input_devices_Step_0")
GAME_PENDING_EVENT(qwl_Object_input_devices_Draw_0, "qwl_Object_input_devices_Draw_0")
GAME_PENDING_EVENT(qwl_Object_input_devices_Draw_64, "qwl_Object_input_devices_Draw_64")
GAME_PENDING_EVENT(qwl_Object_input_devices_PreCreate_0, "qwl_Object_input_devices_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_label_Create_0, "qwl_Object_label_Create_0")
GAME_PENDING_SCRIPT(qwl_Script_anon_at_68_at_qwl_Object_label_Create_0, "qwl_Script_anon@68@qwl_Object_label_Create_0")
GAME_PENDING_EVENT(qwl_Object_label_Step_0, "qwl_Object_label_Step_0")
GAME_PENDING_EVENT(qwl_Object_label_Draw_64, "qwl_Object_label_Draw_64")
GAME_PENDING_EVENT(qwl_Object_label_PreCreate_0, "qwl_Object_label_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_Create_0, "qwl_Object_Logoletter_Create_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_Step_0, "qwl_Object_Logoletter_Step_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_Draw_0, "qwl_Object_Logoletter_Draw_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_PreCreate_0, "qwl_Object_Logoletter_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_mod_rm_byte_block_Create_0, "qwl_Object_mod_rm_byte_block_Create_0")
GAME_PENDING_SCRIPT(qwl_Script_update_mode_at_qwl_Object_mod_rm_byte_block_Create_0,
                    "qwl_Script_update_mode@qwl_Object_mod_rm_byte_block_Create_0")
GAME_PENDING_EVENT(qwl_Object_mod_rm_byte_block_Draw_0, "qwl_Object_mod_rm_byte_block_Draw_0")
GAME_PENDING_EVENT(qwl_Object_mod_rm_byte_block_Draw_64, "qwl_Object_mod_rm_byte_block_Draw_64")
GAME_PENDING_EVENT(qwl_Object_mod_rm_byte_block_PreCreate_0, "qwl_Object_mod_rm_byte_block_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_obj_preloader_Create_0, "qwl_Object_obj_preloader_Create_0")
GAME_PENDING_EVENT(qwl_Object_obj_preloader_Other_62, "qwl_Object_obj_preloader_Other_62")
GAME_PENDING_EVENT(qwl_Object_obj_preloader_Draw_0, "qwl_Object_obj_preloader_Draw_0")
GAME_PENDING_EVENT(qwl_Object_obj_preloader_Draw_64, "qwl_Object_obj_preloader_Draw_64")
GAME_PENDING_EVENT(qwl_Object_outgoing_links_Draw_64, "qwl_Object_outgoing_links_Draw_64")
GAME_PENDING_EVENT(qwl_Object_output_device_Create_0, "qwl_Object_output_device_Create_0")
GAME_PENDING_SCRIPT(qwl_Script_update_output_device_at_qwl_Object_output_device_Create_0,
                    "qwl_Script_update_output_device@qwl_Object_output_device_Create_0")
GAME_PENDING_EVENT(qwl_Object_output_device_Step_0, "qwl_Object_output_device_Step_0")
GAME_PENDING_EVENT(qwl_Object_output_device_Draw_0, "qwl_Object_output_device_Draw_0")
GAME_PENDING_EVENT(qwl_Object_output_device_Draw_64, "qwl_Object_output_device_Draw_64")
GAME_PENDING_EVENT(qwl_Object_runtime_settings_Create_0, "qwl_Object_runtime_settings_Create_0")
GAME_PENDING_EVENT(qwl_Object_runtime_settings_Step_0, "qwl_Object_runtime_settings_Step_0")
GAME_PENDING_EVENT(qwl_Object_runtime_settings_Draw_64, "qwl_Object_runtime_settings_Draw_64")
GAME_PENDING_SCRIPT(qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script_update_macros@qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script____struct___109_at_import_macro_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script____struct___109@import_macro_qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script____struct___110_at_import_macro_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script____struct___110@import_macro_qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script_import_macro_at_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script_import_macro@qwl_Object_v_operating_system_Create_0")
GAME_PENDING_EVENT(qwl_Object_v_operating_system_Draw_64, "qwl_Object_v_operating_system_Draw_64")

#undef GAME_PENDING_SCRIPT
#undef GAME_PENDING_EVENT

}  // namespace game
