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

GAME_PENDING_SCRIPT(qwl_Script_draw_jump_arrow, "qwl_Script_draw_jump_arrow")
GAME_PENDING_SCRIPT(qwl_Script_get_program_info, "qwl_Script_get_program_info")
GAME_PENDING_SCRIPT(qwl_Script_doBios, "qwl_Script_doBios")
GAME_PENDING_EVENT(qwl_Object_block_Draw_64, "qwl_Object_block_Draw_64")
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
GAME_PENDING_EVENT(qwl_Object_Logoletter_Create_0, "qwl_Object_Logoletter_Create_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_Step_0, "qwl_Object_Logoletter_Step_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_Draw_0, "qwl_Object_Logoletter_Draw_0")
GAME_PENDING_EVENT(qwl_Object_Logoletter_PreCreate_0, "qwl_Object_Logoletter_PreCreate_0")
GAME_PENDING_EVENT(qwl_Object_mod_rm_byte_block_Draw_64, "qwl_Object_mod_rm_byte_block_Draw_64")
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
GAME_PENDING_EVENT(qwl_Object_v_operating_system_Draw_64, "qwl_Object_v_operating_system_Draw_64")

#undef GAME_PENDING_SCRIPT
#undef GAME_PENDING_EVENT

}  // namespace game
