/*
 * Hand-written events in the form of compiled game code: each opens a ScriptFrame, keeps its line
 * number in step with the script shown above it, holds values in qwl::Value and calls built-ins
 * through the ref_ rows. The scene's Create event works out sums through a struct, an array and a
 * map and stores them as one text in results, which its Draw event later shows, so Create has to
 * run first. The other events move an instance, destroy one on a click and draw the typed text in
 * the GUI pass.
 */
#include "tests/demo/demo_scene.h"

#include <cstdio>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/object/struct_building.h"
#include "runner/script/builtin_variables.h"

namespace demo {

// The events read a row's id at the moment of use and keep no copy, so the rows have to be linked
// before an event runs.
OVCVarRow row_x{"x", -1};
OVCVarRow row_keyboard_string{"keyboard_string", -1};
OVCVarRow row_results{"results", -1};
OVCVarRow row_side_a{"side_a", -1};
OVCVarRow row_side_b{"side_b", -1};

// draw_set_colour and draw_rectangle are missing from this list because the scene shares those two
// rows with demo_game.cpp.
OVCVarRow ref_draw_text{"draw_text", 0};
OVCVarRow ref_draw_set_font{"draw_set_font", 0};
OVCVarRow ref_instance_destroy{"instance_destroy", 0};
OVCVarRow ref_ds_map_create{"ds_map_create", 0};
OVCVarRow ref_ds_map_add{"ds_map_add", 0};
OVCVarRow ref_ds_map_find_value{"ds_map_find_value", 0};
OVCVarRow ref_ds_map_size{"ds_map_size", 0};
OVCVarRow ref_ds_map_destroy{"ds_map_destroy", 0};
OVCVarRow ref_array_length{"array_length", 0};

namespace demo_scene {

// Colours are 0xBBGGRR, so red sits in the low byte. They are doubles because script numbers are
// passed as reals.
constexpr double kSceneRed = 0x0000FF;    // c_red
constexpr double kSceneWhite = 0xFFFFFF;  // c_white

// A null pointer or a value of another kind counts as 0, so a failed lookup shows up as a wrong
// sum in the drawn text: without "pears" the total would be 5, not 12.
double SceneReal(const RValue* value) { return value != nullptr && RValue_Kind(value) == VALUE_REAL ? value->real : 0; }

// The colour stays set for later drawing, so this has to come before the shapes and text it is
// meant for.
void SceneColour(CInstance* self, CInstance* other, double colour)
{
    qwl::Value result;
    qwl::Value colourArg(colour);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_colour, colourArg);
}

// Draws with whatever font and colour are current; the caller sets both first.
void SceneText(CInstance* self, CInstance* other, double x, double y, const qwl::Value& text)
{
    qwl::Value result;
    qwl::Value left(x), top(y), shown(text);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_text, left, top, shown);
}

}  // namespace demo_scene

// obj_scene, Create:
//   var box = {side_a: 3, side_b: 4};
//   var squares = [1, 4, 9, 16];
//   var stock = ds_map_create(); ds_map_add(stock, "apples", 5); ds_map_add(stock, "pears", 7);
//   results = "struct " + string(box.side_a * box.side_a + box.side_b * box.side_b)
//           + "  array " + string(array_length(squares)) + " sum " + string(sum of squares)
//           + "  map " + string(ds_map_size(stock)) + " total " + string(apples + pears);
//   ds_map_destroy(stock);
void qwl_Object_obj_scene_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_scene_Create_0");
    frame.line = 1;
    // The sides are read back from the struct instead of reusing 3 and 4, so the 25 in the text (9
    // + 16) depends on both the store and the read.
    qwl::Value box;
    RValue_SetNewStruct(box.get());
    qwl::StoreMember(box->obj, row_side_a.id, *qwl::Value(3.0));
    qwl::StoreMember(box->obj, row_side_b.id, *qwl::Value(4.0));
    const double a = demo_scene::SceneReal(qwl::Member(box->obj, row_side_a.id));
    const double b = demo_scene::SceneReal(qwl::Member(box->obj, row_side_b.id));

    frame.line = 2;
    qwl::Value squares;
    for (int32_t i = 0; i < 4; ++i)
        qwl::StoreElement(squares.get(), i, qwl::Value(static_cast<double>((i + 1) * (i + 1))));
    qwl::Value length;
    qwl::CallBuiltin(self, other, length.get(), ref_array_length, squares);
    double sum = 0;
    // The bound is the length the built-in reported, not the 4 used for filling, so a failed
    // array_length gives a sum of 0 instead of 1 + 4 + 9 + 16 = 30.
    for (int32_t i = 0; i < static_cast<int32_t>(demo_scene::SceneReal(length.get())); ++i) {
        sum += demo_scene::SceneReal(RValue_ArrayElement(squares.get(), i));
    }

    frame.line = 3;
    // stock holds the map's handle, which every map call below takes as its first argument; the
    // map itself lasts until ds_map_destroy.
    qwl::Value stock, ignored, size, apples, pears;
    qwl::CallBuiltin(self, other, stock.get(), ref_ds_map_create);
    qwl::Value applesKey("apples"), pearsKey("pears"), five(5.0), seven(7.0);
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_add, stock, applesKey, five);
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_add, stock, pearsKey, seven);
    qwl::CallBuiltin(self, other, size.get(), ref_ds_map_size, stock);
    qwl::CallBuiltin(self, other, apples.get(), ref_ds_map_find_value, stock, applesKey);
    qwl::CallBuiltin(self, other, pears.get(), ref_ds_map_find_value, stock, pearsKey);

    frame.line = 4;
    char text[160];
    // Gives "struct 25  array 4 sum 30  map 2 total 12": %g prints whole doubles without a decimal
    // point. A longer text would be cut to fit the buffer.
    std::snprintf(text, sizeof text, "struct %g  array %g sum %g  map %g total %g", a * a + b * b,
                  demo_scene::SceneReal(length.get()), sum, demo_scene::SceneReal(size.get()),
                  demo_scene::SceneReal(apples.get()) + demo_scene::SceneReal(pears.get()));
    qwl::StoreMember(self, row_results, qwl::Value(text));
    frame.line = 5;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_destroy, stock);
}

// obj_scene, Draw:
//   draw_set_colour(c_red); draw_rectangle(20, 20, 119, 69, false);
//   draw_set_font(fnt_demo); draw_set_colour(c_white);
//   draw_text(20, 100, "Hello, room"); draw_text(20, 140, results);
void qwl_Object_obj_scene_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_scene_Draw_0");
    frame.line = 1;
    qwl::Value result;
    demo_scene::SceneColour(self, other, demo_scene::kSceneRed);
    // Both corners belong to the filled rectangle: 20 to 119 by 20 to 69 is 100 x 50 pixels.
    qwl::Value left(20.0), top(20.0), right(119.0), bottom(69.0), outline(false);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_rectangle, left, top, right, bottom, outline);
    frame.line = 2;
    qwl::Value font(0.0);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_font, font);
    // Red is still set from the rectangle and would otherwise colour the text.
    demo_scene::SceneColour(self, other, demo_scene::kSceneWhite);
    frame.line = 3;
    demo_scene::SceneText(self, other, 20, 100, qwl::Value("Hello, room"));
    demo_scene::SceneText(self, other, 20, 140, qwl::Value(*qwl::Member(self, row_results)));
}

// obj_mover, Step: x += 2
void qwl_Object_obj_mover_Step_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_mover_Step_0");
    frame.line = 1;
    // Goes through Get and Set on the instance, unlike the scene's own variables. Starting at 200,
    // x is 202 after one step and 320 after sixty.
    const qwl::Value x = qwl::Get(qwl::Target(self), row_x);
    qwl::Set(qwl::Target(self), row_x, qwl::Value(demo_scene::SceneReal(x.get()) + 2));
}

// obj_target, Mouse Left Pressed (on the instance): instance_destroy()
void qwl_Object_obj_target_Mouse_4(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_target_Mouse_4");
    frame.line = 1;
    qwl::Value result;
    // Without arguments the built-in destroys the instance running the event, here the box that
    // was clicked.
    qwl::CallBuiltin(self, other, result.get(), ref_instance_destroy);
}

// obj_typist, Draw GUI: draw_set_colour(c_white); draw_text(20, 680, keyboard_string)
void qwl_Object_obj_typist_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_typist_Draw_64");
    frame.line = 1;
    qwl::Value result;
    // Font and colour are set again here so that the text does not depend on what other events
    // left behind.
    qwl::Value font(0.0);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_font, font);
    demo_scene::SceneColour(self, other, demo_scene::kSceneWhite);
    // keyboard_string is a global built-in variable, read without a target.
    qwl::Value typed;
    BuiltinVar_Get(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
    demo_scene::SceneText(self, other, 20, 680, typed);
}

}  // namespace demo
