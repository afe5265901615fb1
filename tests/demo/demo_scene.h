// The demo's scene: the room the drive and the end-to-end goldens show.
// Its compiled-code events live in demo_scene.cpp; demo_game.cpp links them
// with the rest of the demo's code.
#pragma once

#include "runner/instance/instance.h"
#include "runner/script/link_record.h"

namespace demo {

// The variable rows the scene's code reads and writes; the demo's link
// record lists them after its globals.
extern OVCVarRow row_x;
extern OVCVarRow row_keyboard_string;
extern OVCVarRow row_results;
extern OVCVarRow row_side_a;
extern OVCVarRow row_side_b;

// The built-ins only the scene calls.
extern OVCVarRow ref_draw_text;
extern OVCVarRow ref_draw_set_font;
extern OVCVarRow ref_instance_destroy;
extern OVCVarRow ref_ds_map_create;
extern OVCVarRow ref_ds_map_add;
extern OVCVarRow ref_ds_map_find_value;
extern OVCVarRow ref_ds_map_size;
extern OVCVarRow ref_ds_map_destroy;
extern OVCVarRow ref_array_length;

void qwl_Object_obj_scene_Create_0(CInstance* self, CInstance* other);
void qwl_Object_obj_scene_Draw_0(CInstance* self, CInstance* other);
void qwl_Object_obj_mover_Step_0(CInstance* self, CInstance* other);
void qwl_Object_obj_target_Mouse_4(CInstance* self, CInstance* other);
void qwl_Object_obj_typist_Draw_64(CInstance* self, CInstance* other);

// Shared with demo_game.cpp: draw_set_colour and draw_rectangle.
extern OVCVarRow ref_draw_set_colour;
extern OVCVarRow ref_draw_rectangle;

}  // namespace demo
