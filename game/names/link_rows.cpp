#include "game/names/link_rows.h"

#include <iterator>

namespace game {

OVCVarRow row_struct_0{"___struct___0", -1};
OVCVarRow row_struct_1{"___struct___1", -1};
OVCVarRow row_struct_10{"___struct___10", -1};
OVCVarRow row_struct_100{"___struct___100", -1};
OVCVarRow row_struct_101{"___struct___101", -1};
OVCVarRow row_struct_102{"___struct___102", -1};
OVCVarRow row_struct_103{"___struct___103", -1};
OVCVarRow row_struct_104{"___struct___104", -1};
OVCVarRow row_struct_105{"___struct___105", -1};
OVCVarRow row_struct_106{"___struct___106", -1};
OVCVarRow row_struct_107{"___struct___107", -1};
OVCVarRow row_struct_108{"___struct___108", -1};
OVCVarRow row_struct_109{"___struct___109", -1};
OVCVarRow row_struct_11{"___struct___11", -1};
OVCVarRow row_struct_110{"___struct___110", -1};
OVCVarRow row_struct_12{"___struct___12", -1};
OVCVarRow row_struct_13{"___struct___13", -1};
OVCVarRow row_struct_14{"___struct___14", -1};
OVCVarRow row_struct_15{"___struct___15", -1};
OVCVarRow row_struct_16{"___struct___16", -1};
OVCVarRow row_struct_17{"___struct___17", -1};
OVCVarRow row_struct_18{"___struct___18", -1};
OVCVarRow row_struct_19{"___struct___19", -1};
OVCVarRow row_struct_2{"___struct___2", -1};
OVCVarRow row_struct_20{"___struct___20", -1};
OVCVarRow row_struct_21{"___struct___21", -1};
OVCVarRow row_struct_22{"___struct___22", -1};
OVCVarRow row_struct_23{"___struct___23", -1};
OVCVarRow row_struct_24{"___struct___24", -1};
OVCVarRow row_struct_25{"___struct___25", -1};
OVCVarRow row_struct_26{"___struct___26", -1};
OVCVarRow row_struct_27{"___struct___27", -1};
OVCVarRow row_struct_28{"___struct___28", -1};
OVCVarRow row_struct_29{"___struct___29", -1};
OVCVarRow row_struct_3{"___struct___3", -1};
OVCVarRow row_struct_30{"___struct___30", -1};
OVCVarRow row_struct_31{"___struct___31", -1};
OVCVarRow row_struct_32{"___struct___32", -1};
OVCVarRow row_struct_33{"___struct___33", -1};
OVCVarRow row_struct_34{"___struct___34", -1};
OVCVarRow row_struct_35{"___struct___35", -1};
OVCVarRow row_struct_36{"___struct___36", -1};
OVCVarRow row_struct_37{"___struct___37", -1};
OVCVarRow row_struct_38{"___struct___38", -1};
OVCVarRow row_struct_39{"___struct___39", -1};
OVCVarRow row_struct_4{"___struct___4", -1};
OVCVarRow row_struct_40{"___struct___40", -1};
OVCVarRow row_struct_41{"___struct___41", -1};
OVCVarRow row_struct_42{"___struct___42", -1};
OVCVarRow row_struct_43{"___struct___43", -1};
OVCVarRow row_struct_44{"___struct___44", -1};
OVCVarRow row_struct_45{"___struct___45", -1};
OVCVarRow row_struct_46{"___struct___46", -1};
OVCVarRow row_struct_47{"___struct___47", -1};
OVCVarRow row_struct_48{"___struct___48", -1};
OVCVarRow row_struct_49{"___struct___49", -1};
OVCVarRow row_struct_5{"___struct___5", -1};
OVCVarRow row_struct_50{"___struct___50", -1};
OVCVarRow row_struct_51{"___struct___51", -1};
OVCVarRow row_struct_52{"___struct___52", -1};
OVCVarRow row_struct_53{"___struct___53", -1};
OVCVarRow row_struct_54{"___struct___54", -1};
OVCVarRow row_struct_55{"___struct___55", -1};
OVCVarRow row_struct_56{"___struct___56", -1};
OVCVarRow row_struct_57{"___struct___57", -1};
OVCVarRow row_struct_58{"___struct___58", -1};
OVCVarRow row_struct_59{"___struct___59", -1};
OVCVarRow row_struct_6{"___struct___6", -1};
OVCVarRow row_struct_60{"___struct___60", -1};
OVCVarRow row_struct_61{"___struct___61", -1};
OVCVarRow row_struct_62{"___struct___62", -1};
OVCVarRow row_struct_63{"___struct___63", -1};
OVCVarRow row_struct_64{"___struct___64", -1};
OVCVarRow row_struct_65{"___struct___65", -1};
OVCVarRow row_struct_66{"___struct___66", -1};
OVCVarRow row_struct_67{"___struct___67", -1};
OVCVarRow row_struct_68{"___struct___68", -1};
OVCVarRow row_struct_69{"___struct___69", -1};
OVCVarRow row_struct_7{"___struct___7", -1};
OVCVarRow row_struct_70{"___struct___70", -1};
OVCVarRow row_struct_71{"___struct___71", -1};
OVCVarRow row_struct_72{"___struct___72", -1};
OVCVarRow row_struct_73{"___struct___73", -1};
OVCVarRow row_struct_74{"___struct___74", -1};
OVCVarRow row_struct_75{"___struct___75", -1};
OVCVarRow row_struct_76{"___struct___76", -1};
OVCVarRow row_struct_77{"___struct___77", -1};
OVCVarRow row_struct_78{"___struct___78", -1};
OVCVarRow row_struct_79{"___struct___79", -1};
OVCVarRow row_struct_8{"___struct___8", -1};
OVCVarRow row_struct_80{"___struct___80", -1};
OVCVarRow row_struct_81{"___struct___81", -1};
OVCVarRow row_struct_82{"___struct___82", -1};
OVCVarRow row_struct_83{"___struct___83", -1};
OVCVarRow row_struct_84{"___struct___84", -1};
OVCVarRow row_struct_85{"___struct___85", -1};
OVCVarRow row_struct_86{"___struct___86", -1};
OVCVarRow row_struct_87{"___struct___87", -1};
OVCVarRow row_struct_88{"___struct___88", -1};
OVCVarRow row_struct_89{"___struct___89", -1};
OVCVarRow row_struct_9{"___struct___9", -1};
OVCVarRow row_struct_90{"___struct___90", -1};
OVCVarRow row_struct_91{"___struct___91", -1};
OVCVarRow row_struct_92{"___struct___92", -1};
OVCVarRow row_struct_93{"___struct___93", -1};
OVCVarRow row_struct_94{"___struct___94", -1};
OVCVarRow row_struct_95{"___struct___95", -1};
OVCVarRow row_struct_96{"___struct___96", -1};
OVCVarRow row_struct_97{"___struct___97", -1};
OVCVarRow row_struct_98{"___struct___98", -1};
OVCVarRow row_struct_99{"___struct___99", -1};
OVCVarRow row_a_wing{"a_wing", -1};
OVCVarRow row_add{"add", -1};
OVCVarRow row_alph{"alph", -1};
OVCVarRow row_alpha{"alpha", -1};
OVCVarRow row_alternator{"alternator", -1};
OVCVarRow row_alu{"alu", -1};
OVCVarRow row_alu_calculate{"alu_calculate", -1};
OVCVarRow row_args{"args", -1};
OVCVarRow row_argtypes{"argtypes", -1};
OVCVarRow row_ascii_table{"ascii_table", -1};
OVCVarRow row_asciiCMP{"asciiCMP", -1};
OVCVarRow row_b_wing{"b_wing", -1};
OVCVarRow row_bios_running{"bios_running", -1};
OVCVarRow row_bios_step{"bios_step", -1};
OVCVarRow row_block_held{"block_held", -1};
OVCVarRow row_block_modifying{"block_modifying", -1};
OVCVarRow row_blocks{"blocks", -1};
OVCVarRow row_blocks_array{"blocks_array", -1};
OVCVarRow row_bounces{"bounces", -1};
OVCVarRow row_call{"call", -1};
OVCVarRow row_camera{"camera", -1};
OVCVarRow row_cellcount{"cellcount", -1};
OVCVarRow row_char{"char", -1};
OVCVarRow row_cmp{"cmp", -1};
OVCVarRow row_color{"color", -1};
OVCVarRow row_colorindex{"colorindex", -1};
OVCVarRow row_columns{"columns", -1};
OVCVarRow row_component_label{"component_label", -1};
OVCVarRow row_components_selected{"components_selected", -1};
OVCVarRow row_creates_modrm{"creates_modrm", -1};
OVCVarRow row_current_instruction_occupancy{"current_instruction_occupancy", -1};
OVCVarRow row_darkgray{"darkgray", -1};
OVCVarRow row_data{"data", -1};
OVCVarRow row_data_to_decimal{"data_to_decimal", -1};
OVCVarRow row_dec{"dec", -1};
OVCVarRow row_dec_to_bin{"dec_to_bin", -1};
OVCVarRow row_dec_to_hex{"dec_to_hex", -1};
OVCVarRow row_decimal_data{"decimal_data", -1};
OVCVarRow row_delimiter_position{"delimiter_position", -1};
OVCVarRow row_dest{"dest", -1};
OVCVarRow row_destroy_block{"destroy_block", -1};
OVCVarRow row_doBios{"doBios", -1};
OVCVarRow row_draw_jump_arrow{"draw_jump_arrow", -1};
OVCVarRow row_draw_label{"draw_label", -1};
OVCVarRow row_draw_rectangle_outline{"draw_rectangle_outline", -1};
OVCVarRow row_drop_shadow{"drop_shadow", -1};
OVCVarRow row_eax{"eax", -1};
OVCVarRow row_ebp{"ebp", -1};
OVCVarRow row_ebx{"ebx", -1};
OVCVarRow row_ecu{"ecu", -1};
OVCVarRow row_ecx{"ecx", -1};
OVCVarRow row_edi{"edi", -1};
OVCVarRow row_editor_open{"editor_open", -1};
OVCVarRow row_editor_string{"editor_string", -1};
OVCVarRow row_edx{"edx", -1};
OVCVarRow row_eflagnames{"eflagnames", -1};
OVCVarRow row_eflags{"eflags", -1};
OVCVarRow row_eip{"eip", -1};
OVCVarRow row_en_x{"en_x", -1};
OVCVarRow row_en_y{"en_y", -1};
OVCVarRow row_end_of_bss{"end_of_bss", -1};
OVCVarRow row_end_of_datasection{"end_of_datasection", -1};
OVCVarRow row_end_of_displaybuffer{"end_of_displaybuffer", -1};
OVCVarRow row_end_of_stackandheap{"end_of_stackandheap", -1};
OVCVarRow row_end_of_textsection{"end_of_textsection", -1};
OVCVarRow row_endpoint{"endpoint", -1};
OVCVarRow row_errorlog_string{"errorlog_string", -1};
OVCVarRow row_esi{"esi", -1};
OVCVarRow row_esp{"esp", -1};
OVCVarRow row_expand_macro{"expand_macro", -1};
OVCVarRow row_fadeaway_alpha{"fadeaway_alpha", -1};
OVCVarRow row_filebrowser_height{"filebrowser_height", -1};
OVCVarRow row_filebrowser_width{"filebrowser_width", -1};
OVCVarRow row_filebrowser_x{"filebrowser_x", -1};
OVCVarRow row_filebrowser_y{"filebrowser_y", -1};
OVCVarRow row_first_address{"first_address", -1};
OVCVarRow row_format_hex_1byte{"format_hex_1byte", -1};
OVCVarRow row_format_hex_2bytes{"format_hex_2bytes", -1};
OVCVarRow row_format_hex_4bytes{"format_hex_4bytes", -1};
OVCVarRow row_frame_height{"frame_height", -1};
OVCVarRow row_frame_width{"frame_width", -1};
OVCVarRow row_frame_x{"frame_x", -1};
OVCVarRow row_frame_y{"frame_y", -1};
OVCVarRow row_generate_macro{"generate_macro", -1};
OVCVarRow row_get_input{"get_input", -1};
OVCVarRow row_get_modrm_dest{"get_modrm_dest", -1};
OVCVarRow row_get_modrm_source{"get_modrm_source", -1};
OVCVarRow row_get_program_info{"get_program_info", -1};
OVCVarRow row_gold{"gold", -1};
OVCVarRow row_gold_pins{"gold_pins", -1};
OVCVarRow row_gold2{"gold2", -1};
OVCVarRow row_grid{"grid", -1};
OVCVarRow row_grid_mode{"grid_mode", -1};
OVCVarRow row_group{"group", -1};
OVCVarRow row_groupcolor_arithmetic_1{"groupcolor_arithmetic_1", -1};
OVCVarRow row_groupcolor_arithmetic_2{"groupcolor_arithmetic_2", -1};
OVCVarRow row_groupcolor_functions_1{"groupcolor_functions_1", -1};
OVCVarRow row_groupcolor_functions_2{"groupcolor_functions_2", -1};
OVCVarRow row_groupcolor_io_1{"groupcolor_io_1", -1};
OVCVarRow row_groupcolor_io_2{"groupcolor_io_2", -1};
OVCVarRow row_groupcolor_jumping_1{"groupcolor_jumping_1", -1};
OVCVarRow row_groupcolor_jumping_2{"groupcolor_jumping_2", -1};
OVCVarRow row_groupcolor_processor_1{"groupcolor_processor_1", -1};
OVCVarRow row_groupcolor_processor_2{"groupcolor_processor_2", -1};
OVCVarRow row_groupcolor_questions_1{"groupcolor_questions_1", -1};
OVCVarRow row_groupcolor_questions_2{"groupcolor_questions_2", -1};
OVCVarRow row_groupcolor_reading_writing_1{"groupcolor_reading_writing_1", -1};
OVCVarRow row_groupcolor_reading_writing_2{"groupcolor_reading_writing_2", -1};
OVCVarRow row_heatlevel{"heatlevel", -1};
OVCVarRow row_height{"height", -1};
OVCVarRow row_helper_mode{"helper_mode", -1};
OVCVarRow row_helper_open{"helper_open", -1};
OVCVarRow row_helper_selector_open{"helper_selector_open", -1};
OVCVarRow row_hex_to_dec{"hex_to_dec", -1};
OVCVarRow row_highlight_component{"highlight_component", -1};
OVCVarRow row_hlt{"hlt", -1};
OVCVarRow row_i_device{"i_device", -1};
OVCVarRow row_immedate_size_to_helpermodes{"immedate_size_to_helpermodes", -1};
OVCVarRow row_immediate_size{"immediate_size", -1};
OVCVarRow row_immHelperModes_1byte{"immHelperModes_1byte", -1};
OVCVarRow row_immHelperModes_2byte{"immHelperModes_2byte", -1};
OVCVarRow row_immHelperModes_4byte{"immHelperModes_4byte", -1};
OVCVarRow row_import_macro{"import_macro", -1};
OVCVarRow row_in_ports{"in_ports", -1};
OVCVarRow row_inc{"inc", -1};
OVCVarRow row_info_box_block{"info_box_block", -1};
OVCVarRow row_info_box_block_number{"info_box_block_number", -1};
OVCVarRow row_info_box_on{"info_box_on", -1};
OVCVarRow row_init{"init", -1};
OVCVarRow row_inspected_address{"inspected_address", -1};
OVCVarRow row_instruction{"instruction", -1};
OVCVarRow row_instruction_name{"instruction_name", -1};
OVCVarRow row_instruction_width{"instruction_width", -1};
OVCVarRow row_instruction_width_fill{"instruction_width_fill", -1};
OVCVarRow row_instruction_width_fill_color{"instruction_width_fill_color", -1};
OVCVarRow row_instruction_width_occupancy_fill{"instruction_width_occupancy_fill", -1};
OVCVarRow row_instruction_width_occupancy_fill_color{"instruction_width_occupancy_fill_color", -1};
OVCVarRow row_instruction_width_occupancy_outline_color{"instruction_width_occupancy_outline_color", -1};
OVCVarRow row_intelDark{"intelDark", -1};
OVCVarRow row_intelDark2{"intelDark2", -1};
OVCVarRow row_intelDark3{"intelDark3", -1};
OVCVarRow row_intelDark4{"intelDark4", -1};
OVCVarRow row_intelLight{"intelLight", -1};
OVCVarRow row_interpret{"interpret", -1};
OVCVarRow row_interval{"interval", -1};
OVCVarRow row_is_down{"is_down", -1};
OVCVarRow row_is_modrm{"is_modrm", -1};
OVCVarRow row_is_up{"is_up", -1};
OVCVarRow row_isbq{"isbq", -1};
OVCVarRow row_jmp{"jmp", -1};
OVCVarRow row_label{"label", -1};
OVCVarRow row_label_held{"label_held", -1};
OVCVarRow row_labelcolors{"labelcolors", -1};
OVCVarRow row_labelnum{"labelnum", -1};
OVCVarRow row_latest_version{"latest_version", -1};
OVCVarRow row_letter{"letter", -1};
OVCVarRow row_load_program{"load_program", -1};
OVCVarRow row_location{"location", -1};
OVCVarRow row_longname{"longname", -1};
OVCVarRow row_loop{"loop", -1};
OVCVarRow row_m_x{"m_x", -1};
OVCVarRow row_m_y{"m_y", -1};
OVCVarRow row_macrocolors{"macrocolors", -1};
OVCVarRow row_macrodata{"macrodata", -1};
OVCVarRow row_macrogetter_page{"macrogetter_page", -1};
OVCVarRow row_macromaker_firstaddress{"macromaker_firstaddress", -1};
OVCVarRow row_macromaker_lastaddress{"macromaker_lastaddress", -1};
OVCVarRow row_macromaker_macrocolor_1{"macromaker_macrocolor_1", -1};
OVCVarRow row_macromaker_macrocolor_2{"macromaker_macrocolor_2", -1};
OVCVarRow row_macromaker_macrolength{"macromaker_macrolength", -1};
OVCVarRow row_macromaker_macroname{"macromaker_macroname", -1};
OVCVarRow row_macros_array{"macros_array", -1};
OVCVarRow row_main_color{"main_color", -1};
OVCVarRow row_marquee_x{"marquee_x", -1};
OVCVarRow row_marquee_y{"marquee_y", -1};
OVCVarRow row_max_height{"max_height", -1};
OVCVarRow row_max_width{"max_width", -1};
OVCVarRow row_min_frame_x{"min_frame_x", -1};
OVCVarRow row_mode{"mode", -1};
OVCVarRow row_mode_to_driver{"mode_to_driver", -1};
OVCVarRow row_mode_to_title{"mode_to_title", -1};
OVCVarRow row_modrm_dest{"modrm_dest", -1};
OVCVarRow row_modrm_source{"modrm_source", -1};
OVCVarRow row_mouse_is_over_modrm{"mouse_is_over_modrm", -1};
OVCVarRow row_mouse_over_codepane{"mouse_over_codepane", -1};
OVCVarRow row_mouse_over_toolbox{"mouse_over_toolbox", -1};
OVCVarRow row_mouse_xstart{"mouse_xstart", -1};
OVCVarRow row_mouse_ystart{"mouse_ystart", -1};
OVCVarRow row_mov{"mov", -1};
OVCVarRow row_moving{"moving", -1};
OVCVarRow row_moving_delimiter{"moving_delimiter", -1};
OVCVarRow row_mul{"mul", -1};
OVCVarRow row_name{"name", -1};
OVCVarRow row_newstr{"newstr", -1};
OVCVarRow row_non_main4_shortname{"non_main4_shortname", -1};
OVCVarRow row_number{"number", -1};
OVCVarRow row_number_of_blocks{"number_of_blocks", -1};
OVCVarRow row_o_device{"o_device", -1};
OVCVarRow row_occupancy{"occupancy", -1};
OVCVarRow row_on{"on", -1};
OVCVarRow row_opcode{"opcode", -1};
OVCVarRow row_or_x{"or_x", -1};
OVCVarRow row_or_y{"or_y", -1};
OVCVarRow row_origin{"origin", -1};
OVCVarRow row_overclock{"overclock", -1};
OVCVarRow row_overlap{"overlap", -1};
OVCVarRow row_pane_open{"pane_open", -1};
OVCVarRow row_place_block{"place_block", -1};
OVCVarRow row_place_block_value_32bits{"place_block_value_32bits", -1};
OVCVarRow row_placement_potential_fill{"placement_potential_fill", -1};
OVCVarRow row_pop{"pop", -1};
OVCVarRow row_port_to_in_devices{"port_to_in_devices", -1};
OVCVarRow row_preloader_info_id{"preloader_info_id", -1};
OVCVarRow row_preloader_webdata{"preloader_webdata", -1};
OVCVarRow row_preloader_webdata_str{"preloader_webdata_str", -1};
OVCVarRow row_programdata{"programdata", -1};
OVCVarRow row_pulse_from_to{"pulse_from_to", -1};
OVCVarRow row_purpose{"purpose", -1};
OVCVarRow row_push{"push", -1};
OVCVarRow row_ram{"ram", -1};
OVCVarRow row_ram_position{"ram_position", -1};
OVCVarRow row_reg_options{"reg_options", -1};
OVCVarRow row_resizing{"resizing", -1};
OVCVarRow row_ret{"ret", -1};
OVCVarRow row_rightpane{"rightpane", -1};
OVCVarRow row_rm_options{"rm_options", -1};
OVCVarRow row_rows{"rows", -1};
OVCVarRow row_running{"running", -1};
OVCVarRow row_save_as_name{"save_as_name", -1};
OVCVarRow row_save_program{"save_program", -1};
OVCVarRow row_save_program_as{"save_program_as", -1};
OVCVarRow row_scaling_height{"scaling_height", -1};
OVCVarRow row_scaling_width{"scaling_width", -1};
OVCVarRow row_scrollbar_progress_1{"scrollbar_progress_1", -1};
OVCVarRow row_scrollbar_progress_2{"scrollbar_progress_2", -1};
OVCVarRow row_scrolling1{"scrolling1", -1};
OVCVarRow row_scrolling2{"scrolling2", -1};
OVCVarRow row_secondary_color{"secondary_color", -1};
OVCVarRow row_selected{"selected", -1};
OVCVarRow row_selected_component{"selected_component", -1};
OVCVarRow row_selection_marquee{"selection_marquee", -1};
OVCVarRow row_shaderamount{"shaderamount", -1};
OVCVarRow row_shaderleftborder{"shaderleftborder", -1};
OVCVarRow row_show_editor{"show_editor", -1};
OVCVarRow row_show_imm_editor{"show_imm_editor", -1};
OVCVarRow row_show_jumps{"show_jumps", -1};
OVCVarRow row_show_pointers{"show_pointers", -1};
OVCVarRow row_signed{"signed", -1};
OVCVarRow row_sliding_vol_slider{"sliding_vol_slider", -1};
OVCVarRow row_sliding1{"sliding1", -1};
OVCVarRow row_src{"src", -1};
OVCVarRow row_steps_per_frame_slider_pos{"steps_per_frame_slider_pos", -1};
OVCVarRow row_stepsperframe{"stepsperframe", -1};
OVCVarRow row_stop_after_step{"stop_after_step", -1};
OVCVarRow row_string_shorten{"string_shorten", -1};
OVCVarRow row_sub{"sub", -1};
OVCVarRow row_subtitle{"subtitle", -1};
OVCVarRow row_summon_logo{"summon_logo", -1};
OVCVarRow row_superdark{"superdark", -1};
OVCVarRow row_superi16{"superi16", -1};
OVCVarRow row_superi32{"superi32", -1};
OVCVarRow row_superi8{"superi8", -1};
OVCVarRow row_text{"text", -1};
OVCVarRow row_tick{"tick", -1};
OVCVarRow row_title{"title", -1};
OVCVarRow row_top_y{"top_y", -1};
OVCVarRow row_type{"type", -1};
OVCVarRow row_update_blocks_in_system{"update_blocks_in_system", -1};
OVCVarRow row_update_data{"update_data", -1};
OVCVarRow row_update_dest_value{"update_dest_value", -1};
OVCVarRow row_update_macros{"update_macros", -1};
OVCVarRow row_update_mode{"update_mode", -1};
OVCVarRow row_update_output_device{"update_output_device", -1};
OVCVarRow row_update_register_data{"update_register_data", -1};
OVCVarRow row_value{"value", -1};
OVCVarRow row_vol{"vol", -1};
OVCVarRow row_width{"width", -1};
OVCVarRow row_window_max_h{"window_max_h", -1};
OVCVarRow row_window_max_w{"window_max_w", -1};
OVCVarRow row_zoom_speed{"zoom_speed", -1};
OVCVarRow row_x{"x", -1};
OVCVarRow row_y{"y", -1};
OVCVarRow row_object_index{"object_index", -1};
OVCVarRow row_undefined{"undefined", -1};
OVCVarRow row_id{"id", -1};
OVCVarRow row_mouse_x{"mouse_x", -1};
OVCVarRow row_mouse_y{"mouse_y", -1};
OVCVarRow row__macrodata{"_macrodata", -1};
OVCVarRow row_depth{"depth", -1};
OVCVarRow row_keyboard_string{"keyboard_string", -1};
OVCVarRow row_keyboard_lastchar{"keyboard_lastchar", -1};
OVCVarRow row_view_enabled{"view_enabled", -1};
OVCVarRow row_view_visible{"view_visible", -1};
OVCVarRow row_view_wview{"view_wview", -1};
OVCVarRow row_view_hview{"view_hview", -1};
OVCVarRow row_view_xview{"view_xview", -1};
OVCVarRow row_view_yview{"view_yview", -1};
OVCVarRow row_application_surface{"application_surface", -1};
OVCVarRow row_room_width{"room_width", -1};
OVCVarRow row_room_height{"room_height", -1};
OVCVarRow row_fps_real{"fps_real", -1};
OVCVarRow row_fps{"fps", -1};
OVCVarRow row_instance_count{"instance_count", -1};
OVCVarRow row_vspeed{"vspeed", -1};
OVCVarRow row_async_load{"async_load", -1};
OVCVarRow row_macroblockdata{"macroblockdata", -1};

OVCVarRow ref_instance_exists{"instance_exists", 0};
OVCVarRow ref_instance_create_depth{"instance_create_depth", 0};
OVCVarRow ref_NewQWLObject{"@@NewQWLObject@@", 0};
OVCVarRow ref_string{"string", 0};
OVCVarRow ref_NewQWLArray{"@@NewQWLArray@@", 0};
OVCVarRow ref_audio_play_sound{"audio_play_sound", 0};
OVCVarRow ref_show_debug_message{"show_debug_message", 0};
OVCVarRow ref_update_data{"update_data", 0};
OVCVarRow ref_draw_line_width{"draw_line_width", 0};
OVCVarRow ref_draw_circle_color{"draw_circle_color", 0};
OVCVarRow ref_draw_text_transformed{"draw_text_transformed", 0};
OVCVarRow ref_string_length{"string_length", 0};
OVCVarRow ref_string_delete{"string_delete", 0};
OVCVarRow ref_floor{"floor", 0};
OVCVarRow ref_draw_triangle{"draw_triangle", 0};
OVCVarRow ref_ceil{"ceil", 0};
OVCVarRow ref_logn{"logn", 0};
OVCVarRow ref_string_char_at{"string_char_at", 0};
OVCVarRow ref_string_replace_all{"string_replace_all", 0};
OVCVarRow ref_ord{"ord", 0};
OVCVarRow ref_string_upper{"string_upper", 0};
OVCVarRow ref_power{"power", 0};
OVCVarRow ref_is_real{"is_real", 0};
OVCVarRow ref_string_repeat{"string_repeat", 0};
OVCVarRow ref_string_replace{"string_replace", 0};
OVCVarRow ref_ds_map_find_value{"ds_map_find_value", 0};
OVCVarRow ref_string_concat{"string_concat", 0};
OVCVarRow ref_ds_map_set{"ds_map_set", 0};
OVCVarRow ref_array_create{"array_create", 0};
OVCVarRow ref_array_copy{"array_copy", 0};
OVCVarRow ref_update_mode{"update_mode", 0};
OVCVarRow ref_string_copy{"string_copy", 0};
OVCVarRow ref_real{"real", 0};
OVCVarRow ref_ds_map_create{"ds_map_create", 0};
OVCVarRow ref_file_text_open_read{"file_text_open_read", 0};
OVCVarRow ref_file_text_eof{"file_text_eof", 0};
OVCVarRow ref_file_text_read_string{"file_text_read_string", 0};
OVCVarRow ref_file_text_readln{"file_text_readln", 0};
OVCVarRow ref_string_split{"string_split", 0};
OVCVarRow ref_file_text_close{"file_text_close", 0};
OVCVarRow ref_file_exists{"file_exists", 0};
OVCVarRow ref_file_delete{"file_delete", 0};
OVCVarRow ref_file_text_open_write{"file_text_open_write", 0};
OVCVarRow ref_file_text_write_string{"file_text_write_string", 0};
OVCVarRow ref_file_text_writeln{"file_text_writeln", 0};
OVCVarRow ref_string_lettersdigits{"string_lettersdigits", 0};
OVCVarRow ref_get_string{"get_string", 0};
OVCVarRow ref_show_question{"show_question", 0};
OVCVarRow ref_This{"@@This@@", 0};
OVCVarRow ref_array_delete{"array_delete", 0};
OVCVarRow ref_bool{"bool", 0};
OVCVarRow ref_file_text_write_real{"file_text_write_real", 0};
OVCVarRow ref_show_message{"show_message", 0};
OVCVarRow ref_point_in_rectangle{"point_in_rectangle", 0};
OVCVarRow ref_string_height{"string_height", 0};
OVCVarRow ref_draw_text{"draw_text", 0};
OVCVarRow ref_mouse_check_button_pressed{"mouse_check_button_pressed", 0};
OVCVarRow ref_point_in_triangle{"point_in_triangle", 0};
OVCVarRow ref_draw_line{"draw_line", 0};
OVCVarRow ref_mouse_check_button_released{"mouse_check_button_released", 0};
OVCVarRow ref_device_mouse_x_to_gui{"device_mouse_x_to_gui", 0};
OVCVarRow ref_device_mouse_y_to_gui{"device_mouse_y_to_gui", 0};
OVCVarRow ref_Global{"@@Global@@", 0};
OVCVarRow ref_string_width{"string_width", 0};
OVCVarRow ref_keyboard_check_pressed{"keyboard_check_pressed", 0};
OVCVarRow ref_string_digits{"string_digits", 0};
OVCVarRow ref_draw_roundrect{"draw_roundrect", 0};
OVCVarRow ref_ds_list_create{"ds_list_create", 0};
OVCVarRow ref_shader_get_uniform{"shader_get_uniform", 0};
OVCVarRow ref_ds_list_add{"ds_list_add", 0};
OVCVarRow ref_ds_list_size{"ds_list_size", 0};
OVCVarRow ref_mouse_check_button{"mouse_check_button", 0};
OVCVarRow ref_draw_rectangle_color{"draw_rectangle_color", 0};
OVCVarRow ref_draw_circle{"draw_circle", 0};
OVCVarRow ref_sin{"sin", 0};
OVCVarRow ref_draw_text_ext_transformed{"draw_text_ext_transformed", 0};
OVCVarRow ref_Other{"@@Other@@", 0};
OVCVarRow ref_point_in_circle{"point_in_circle", 0};
OVCVarRow ref_ds_list_find_value{"ds_list_find_value", 0};
OVCVarRow ref_draw_text_ext{"draw_text_ext", 0};
OVCVarRow ref_mouse_wheel_down{"mouse_wheel_down", 0};
OVCVarRow ref_mouse_wheel_up{"mouse_wheel_up", 0};
OVCVarRow ref_update_macros{"update_macros", 0};
OVCVarRow ref_draw_roundrect_color_ext{"draw_roundrect_color_ext", 0};
OVCVarRow ref_draw_roundrect_ext{"draw_roundrect_ext", 0};
OVCVarRow ref_make_color_hsv{"make_color_hsv", 0};
OVCVarRow ref_surface_create{"surface_create", 0};
OVCVarRow ref_camera_create_view{"camera_create_view", 0};
OVCVarRow ref_view_set_camera{"view_set_camera", 0};
OVCVarRow ref_window_set_size{"window_set_size", 0};
OVCVarRow ref_surface_resize{"surface_resize", 0};
OVCVarRow ref_display_set_gui_size{"display_set_gui_size", 0};
OVCVarRow ref_display_get_width{"display_get_width", 0};
OVCVarRow ref_display_get_height{"display_get_height", 0};
OVCVarRow ref_camera_set_view_pos{"camera_set_view_pos", 0};
OVCVarRow ref_camera_set_view_size{"camera_set_view_size", 0};
OVCVarRow ref_window_views_mouse_get_x{"window_views_mouse_get_x", 0};
OVCVarRow ref_window_views_mouse_get_y{"window_views_mouse_get_y", 0};
OVCVarRow ref_rectangle_in_rectangle{"rectangle_in_rectangle", 0};
OVCVarRow ref_array_find_index{"array_find_index", 0};
OVCVarRow ref_sprite_create_from_surface{"sprite_create_from_surface", 0};
OVCVarRow ref_surface_get_width{"surface_get_width", 0};
OVCVarRow ref_surface_get_height{"surface_get_height", 0};
OVCVarRow ref_layer_create{"layer_create", 0};
OVCVarRow ref_layer_background_create{"layer_background_create", 0};
OVCVarRow ref_layer_background_htiled{"layer_background_htiled", 0};
OVCVarRow ref_layer_background_vtiled{"layer_background_vtiled", 0};
OVCVarRow ref_surface_free{"surface_free", 0};
OVCVarRow ref_gpu_set_blendmode{"gpu_set_blendmode", 0};
OVCVarRow ref_string_ends_with{"string_ends_with", 0};
OVCVarRow ref_string_height_ext{"string_height_ext", 0};
OVCVarRow ref_ds_map_keys_to_array{"ds_map_keys_to_array", 0};
OVCVarRow ref_camera_get_view_y{"camera_get_view_y", 0};
OVCVarRow ref_camera_get_view_height{"camera_get_view_height", 0};
OVCVarRow ref_camera_get_view_x{"camera_get_view_x", 0};
OVCVarRow ref_camera_get_view_width{"camera_get_view_width", 0};
OVCVarRow ref_http_get{"http_get", 0};
OVCVarRow ref_game_set_speed{"game_set_speed", 0};
OVCVarRow ref_gpu_set_alphatestenable{"gpu_set_alphatestenable", 0};
OVCVarRow ref_gpu_set_ztestenable{"gpu_set_ztestenable", 0};
OVCVarRow ref_json_parse{"json_parse", 0};
OVCVarRow ref_int64{"int64", 0};
OVCVarRow ref_update_output_device{"update_output_device", 0};
OVCVarRow ref_draw_line_width_color{"draw_line_width_color", 0};
OVCVarRow ref_round{"round", 0};
OVCVarRow ref_ds_list_clear{"ds_list_clear", 0};
OVCVarRow ref_file_find_first{"file_find_first", 0};
OVCVarRow ref_file_find_next{"file_find_next", 0};
OVCVarRow ref_file_text_read_real{"file_text_read_real", 0};
OVCVarRow ref_import_macro{"import_macro", 0};
OVCVarRow ref_url_open{"url_open", 0};

namespace {

// Own names first, as many as globalVarCount says; null-terminated.
OVCVarRow* s_varNames[] = {
    &row_struct_0,
    &row_struct_1,
    &row_struct_10,
    &row_struct_100,
    &row_struct_101,
    &row_struct_102,
    &row_struct_103,
    &row_struct_104,
    &row_struct_105,
    &row_struct_106,
    &row_struct_107,
    &row_struct_108,
    &row_struct_109,
    &row_struct_11,
    &row_struct_110,
    &row_struct_12,
    &row_struct_13,
    &row_struct_14,
    &row_struct_15,
    &row_struct_16,
    &row_struct_17,
    &row_struct_18,
    &row_struct_19,
    &row_struct_2,
    &row_struct_20,
    &row_struct_21,
    &row_struct_22,
    &row_struct_23,
    &row_struct_24,
    &row_struct_25,
    &row_struct_26,
    &row_struct_27,
    &row_struct_28,
    &row_struct_29,
    &row_struct_3,
    &row_struct_30,
    &row_struct_31,
    &row_struct_32,
    &row_struct_33,
    &row_struct_34,
    &row_struct_35,
    &row_struct_36,
    &row_struct_37,
    &row_struct_38,
    &row_struct_39,
    &row_struct_4,
    &row_struct_40,
    &row_struct_41,
    &row_struct_42,
    &row_struct_43,
    &row_struct_44,
    &row_struct_45,
    &row_struct_46,
    &row_struct_47,
    &row_struct_48,
    &row_struct_49,
    &row_struct_5,
    &row_struct_50,
    &row_struct_51,
    &row_struct_52,
    &row_struct_53,
    &row_struct_54,
    &row_struct_55,
    &row_struct_56,
    &row_struct_57,
    &row_struct_58,
    &row_struct_59,
    &row_struct_6,
    &row_struct_60,
    &row_struct_61,
    &row_struct_62,
    &row_struct_63,
    &row_struct_64,
    &row_struct_65,
    &row_struct_66,
    &row_struct_67,
    &row_struct_68,
    &row_struct_69,
    &row_struct_7,
    &row_struct_70,
    &row_struct_71,
    &row_struct_72,
    &row_struct_73,
    &row_struct_74,
    &row_struct_75,
    &row_struct_76,
    &row_struct_77,
    &row_struct_78,
    &row_struct_79,
    &row_struct_8,
    &row_struct_80,
    &row_struct_81,
    &row_struct_82,
    &row_struct_83,
    &row_struct_84,
    &row_struct_85,
    &row_struct_86,
    &row_struct_87,
    &row_struct_88,
    &row_struct_89,
    &row_struct_9,
    &row_struct_90,
    &row_struct_91,
    &row_struct_92,
    &row_struct_93,
    &row_struct_94,
    &row_struct_95,
    &row_struct_96,
    &row_struct_97,
    &row_struct_98,
    &row_struct_99,
    &row_a_wing,
    &row_add,
    &row_alph,
    &row_alpha,
    &row_alternator,
    &row_alu,
    &row_alu_calculate,
    &row_args,
    &row_argtypes,
    &row_ascii_table,
    &row_asciiCMP,
    &row_b_wing,
    &row_bios_running,
    &row_bios_step,
    &row_block_held,
    &row_block_modifying,
    &row_blocks,
    &row_blocks_array,
    &row_bounces,
    &row_call,
    &row_camera,
    &row_cellcount,
    &row_char,
    &row_cmp,
    &row_color,
    &row_colorindex,
    &row_columns,
    &row_component_label,
    &row_components_selected,
    &row_creates_modrm,
    &row_current_instruction_occupancy,
    &row_darkgray,
    &row_data,
    &row_data_to_decimal,
    &row_dec,
    &row_dec_to_bin,
    &row_dec_to_hex,
    &row_decimal_data,
    &row_delimiter_position,
    &row_dest,
    &row_destroy_block,
    &row_doBios,
    &row_draw_jump_arrow,
    &row_draw_label,
    &row_draw_rectangle_outline,
    &row_drop_shadow,
    &row_eax,
    &row_ebp,
    &row_ebx,
    &row_ecu,
    &row_ecx,
    &row_edi,
    &row_editor_open,
    &row_editor_string,
    &row_edx,
    &row_eflagnames,
    &row_eflags,
    &row_eip,
    &row_en_x,
    &row_en_y,
    &row_end_of_bss,
    &row_end_of_datasection,
    &row_end_of_displaybuffer,
    &row_end_of_stackandheap,
    &row_end_of_textsection,
    &row_endpoint,
    &row_errorlog_string,
    &row_esi,
    &row_esp,
    &row_expand_macro,
    &row_fadeaway_alpha,
    &row_filebrowser_height,
    &row_filebrowser_width,
    &row_filebrowser_x,
    &row_filebrowser_y,
    &row_first_address,
    &row_format_hex_1byte,
    &row_format_hex_2bytes,
    &row_format_hex_4bytes,
    &row_frame_height,
    &row_frame_width,
    &row_frame_x,
    &row_frame_y,
    &row_generate_macro,
    &row_get_input,
    &row_get_modrm_dest,
    &row_get_modrm_source,
    &row_get_program_info,
    &row_gold,
    &row_gold_pins,
    &row_gold2,
    &row_grid,
    &row_grid_mode,
    &row_group,
    &row_groupcolor_arithmetic_1,
    &row_groupcolor_arithmetic_2,
    &row_groupcolor_functions_1,
    &row_groupcolor_functions_2,
    &row_groupcolor_io_1,
    &row_groupcolor_io_2,
    &row_groupcolor_jumping_1,
    &row_groupcolor_jumping_2,
    &row_groupcolor_processor_1,
    &row_groupcolor_processor_2,
    &row_groupcolor_questions_1,
    &row_groupcolor_questions_2,
    &row_groupcolor_reading_writing_1,
    &row_groupcolor_reading_writing_2,
    &row_heatlevel,
    &row_height,
    &row_helper_mode,
    &row_helper_open,
    &row_helper_selector_open,
    &row_hex_to_dec,
    &row_highlight_component,
    &row_hlt,
    &row_i_device,
    &row_immedate_size_to_helpermodes,
    &row_immediate_size,
    &row_immHelperModes_1byte,
    &row_immHelperModes_2byte,
    &row_immHelperModes_4byte,
    &row_import_macro,
    &row_in_ports,
    &row_inc,
    &row_info_box_block,
    &row_info_box_block_number,
    &row_info_box_on,
    &row_init,
    &row_inspected_address,
    &row_instruction,
    &row_instruction_name,
    &row_instruction_width,
    &row_instruction_width_fill,
    &row_instruction_width_fill_color,
    &row_instruction_width_occupancy_fill,
    &row_instruction_width_occupancy_fill_color,
    &row_instruction_width_occupancy_outline_color,
    &row_intelDark,
    &row_intelDark2,
    &row_intelDark3,
    &row_intelDark4,
    &row_intelLight,
    &row_interpret,
    &row_interval,
    &row_is_down,
    &row_is_modrm,
    &row_is_up,
    &row_isbq,
    &row_jmp,
    &row_label,
    &row_label_held,
    &row_labelcolors,
    &row_labelnum,
    &row_latest_version,
    &row_letter,
    &row_load_program,
    &row_location,
    &row_longname,
    &row_loop,
    &row_m_x,
    &row_m_y,
    &row_macrocolors,
    &row_macrodata,
    &row_macrogetter_page,
    &row_macromaker_firstaddress,
    &row_macromaker_lastaddress,
    &row_macromaker_macrocolor_1,
    &row_macromaker_macrocolor_2,
    &row_macromaker_macrolength,
    &row_macromaker_macroname,
    &row_macros_array,
    &row_main_color,
    &row_marquee_x,
    &row_marquee_y,
    &row_max_height,
    &row_max_width,
    &row_min_frame_x,
    &row_mode,
    &row_mode_to_driver,
    &row_mode_to_title,
    &row_modrm_dest,
    &row_modrm_source,
    &row_mouse_is_over_modrm,
    &row_mouse_over_codepane,
    &row_mouse_over_toolbox,
    &row_mouse_xstart,
    &row_mouse_ystart,
    &row_mov,
    &row_moving,
    &row_moving_delimiter,
    &row_mul,
    &row_name,
    &row_newstr,
    &row_non_main4_shortname,
    &row_number,
    &row_number_of_blocks,
    &row_o_device,
    &row_occupancy,
    &row_on,
    &row_opcode,
    &row_or_x,
    &row_or_y,
    &row_origin,
    &row_overclock,
    &row_overlap,
    &row_pane_open,
    &row_place_block,
    &row_place_block_value_32bits,
    &row_placement_potential_fill,
    &row_pop,
    &row_port_to_in_devices,
    &row_preloader_info_id,
    &row_preloader_webdata,
    &row_preloader_webdata_str,
    &row_programdata,
    &row_pulse_from_to,
    &row_purpose,
    &row_push,
    &row_ram,
    &row_ram_position,
    &row_reg_options,
    &row_resizing,
    &row_ret,
    &row_rightpane,
    &row_rm_options,
    &row_rows,
    &row_running,
    &row_save_as_name,
    &row_save_program,
    &row_save_program_as,
    &row_scaling_height,
    &row_scaling_width,
    &row_scrollbar_progress_1,
    &row_scrollbar_progress_2,
    &row_scrolling1,
    &row_scrolling2,
    &row_secondary_color,
    &row_selected,
    &row_selected_component,
    &row_selection_marquee,
    &row_shaderamount,
    &row_shaderleftborder,
    &row_show_editor,
    &row_show_imm_editor,
    &row_show_jumps,
    &row_show_pointers,
    &row_signed,
    &row_sliding_vol_slider,
    &row_sliding1,
    &row_src,
    &row_steps_per_frame_slider_pos,
    &row_stepsperframe,
    &row_stop_after_step,
    &row_string_shorten,
    &row_sub,
    &row_subtitle,
    &row_summon_logo,
    &row_superdark,
    &row_superi16,
    &row_superi32,
    &row_superi8,
    &row_text,
    &row_tick,
    &row_title,
    &row_top_y,
    &row_type,
    &row_update_blocks_in_system,
    &row_update_data,
    &row_update_dest_value,
    &row_update_macros,
    &row_update_mode,
    &row_update_output_device,
    &row_update_register_data,
    &row_value,
    &row_vol,
    &row_width,
    &row_window_max_h,
    &row_window_max_w,
    &row_zoom_speed,
    &row_x,
    &row_y,
    &row_object_index,
    &row_undefined,
    &row_id,
    &row_mouse_x,
    &row_mouse_y,
    &row__macrodata,
    &row_depth,
    &row_keyboard_string,
    &row_keyboard_lastchar,
    &row_view_enabled,
    &row_view_visible,
    &row_view_wview,
    &row_view_hview,
    &row_view_xview,
    &row_view_yview,
    &row_application_surface,
    &row_room_width,
    &row_room_height,
    &row_fps_real,
    &row_fps,
    &row_instance_count,
    &row_vspeed,
    &row_async_load,
    &row_macroblockdata,
    nullptr,
};

OVCVarRow* s_builtinRefs[] = {
    &ref_instance_exists,
    &ref_instance_create_depth,
    &ref_NewQWLObject,
    &ref_string,
    &ref_NewQWLArray,
    &ref_audio_play_sound,
    &ref_show_debug_message,
    &ref_update_data,
    &ref_draw_line_width,
    &ref_draw_circle_color,
    &ref_draw_text_transformed,
    &ref_string_length,
    &ref_string_delete,
    &ref_floor,
    &ref_draw_triangle,
    &ref_ceil,
    &ref_logn,
    &ref_string_char_at,
    &ref_string_replace_all,
    &ref_ord,
    &ref_string_upper,
    &ref_power,
    &ref_is_real,
    &ref_string_repeat,
    &ref_string_replace,
    &ref_ds_map_find_value,
    &ref_string_concat,
    &ref_ds_map_set,
    &ref_array_create,
    &ref_array_copy,
    &ref_update_mode,
    &ref_string_copy,
    &ref_real,
    &ref_ds_map_create,
    &ref_file_text_open_read,
    &ref_file_text_eof,
    &ref_file_text_read_string,
    &ref_file_text_readln,
    &ref_string_split,
    &ref_file_text_close,
    &ref_file_exists,
    &ref_file_delete,
    &ref_file_text_open_write,
    &ref_file_text_write_string,
    &ref_file_text_writeln,
    &ref_string_lettersdigits,
    &ref_get_string,
    &ref_show_question,
    &ref_This,
    &ref_array_delete,
    &ref_bool,
    &ref_file_text_write_real,
    &ref_show_message,
    &ref_point_in_rectangle,
    &ref_string_height,
    &ref_draw_text,
    &ref_mouse_check_button_pressed,
    &ref_point_in_triangle,
    &ref_draw_line,
    &ref_mouse_check_button_released,
    &ref_device_mouse_x_to_gui,
    &ref_device_mouse_y_to_gui,
    &ref_Global,
    &ref_string_width,
    &ref_keyboard_check_pressed,
    &ref_string_digits,
    &ref_draw_roundrect,
    &ref_ds_list_create,
    &ref_shader_get_uniform,
    &ref_ds_list_add,
    &ref_ds_list_size,
    &ref_mouse_check_button,
    &ref_draw_rectangle_color,
    &ref_draw_circle,
    &ref_sin,
    &ref_draw_text_ext_transformed,
    &ref_Other,
    &ref_point_in_circle,
    &ref_ds_list_find_value,
    &ref_draw_text_ext,
    &ref_mouse_wheel_down,
    &ref_mouse_wheel_up,
    &ref_update_macros,
    &ref_draw_roundrect_color_ext,
    &ref_draw_roundrect_ext,
    &ref_make_color_hsv,
    &ref_surface_create,
    &ref_camera_create_view,
    &ref_view_set_camera,
    &ref_window_set_size,
    &ref_surface_resize,
    &ref_display_set_gui_size,
    &ref_display_get_width,
    &ref_display_get_height,
    &ref_camera_set_view_pos,
    &ref_camera_set_view_size,
    &ref_window_views_mouse_get_x,
    &ref_window_views_mouse_get_y,
    &ref_rectangle_in_rectangle,
    &ref_array_find_index,
    &ref_sprite_create_from_surface,
    &ref_surface_get_width,
    &ref_surface_get_height,
    &ref_layer_create,
    &ref_layer_background_create,
    &ref_layer_background_htiled,
    &ref_layer_background_vtiled,
    &ref_surface_free,
    &ref_gpu_set_blendmode,
    &ref_string_ends_with,
    &ref_string_height_ext,
    &ref_ds_map_keys_to_array,
    &ref_camera_get_view_y,
    &ref_camera_get_view_height,
    &ref_camera_get_view_x,
    &ref_camera_get_view_width,
    &ref_http_get,
    &ref_game_set_speed,
    &ref_gpu_set_alphatestenable,
    &ref_gpu_set_ztestenable,
    &ref_json_parse,
    &ref_int64,
    &ref_update_output_device,
    &ref_draw_line_width_color,
    &ref_round,
    &ref_ds_list_clear,
    &ref_file_find_first,
    &ref_file_find_next,
    &ref_file_text_read_real,
    &ref_import_macro,
    &ref_url_open,
    nullptr,
};

}  // namespace

OVCVarRow** LinkRows_VariableNames() { return s_varNames; }
OVCVarRow** LinkRows_BuiltinReferences() { return s_builtinRefs; }
int32_t LinkRows_OwnNameCount() { return 391; }
int32_t LinkRows_VariableNameCount() { return static_cast<int32_t>(std::size(s_varNames)) - 1; }
int32_t LinkRows_BuiltinReferenceCount() { return static_cast<int32_t>(std::size(s_builtinRefs)) - 1; }

}  // namespace game
