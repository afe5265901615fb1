// The controller's Create event: the game-wide colours and flags, the port
// map of the input devices, the sixteen panels, the view, camera, window and
// GUI geometry, the immediate helper modes and the ASCII name table.
#include "game/controller/controller.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/palette/palette.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script_methods.h"

namespace game {

// Builds the starting state of the controller instance and the game-wide globals.
// qwl_Object_con_Create_0 runs the helpers in a fixed order: colours and flags, port map, panels,
// view and camera, helper modes, ASCII table, and last a method bound to the instance. The panels
// come from kPanels, where a row gives the object, the position and the controller variable that
// receives the new instance. A row's index also picks the constructor of its record, so the order
// of this table must match the order of the constructor rows.
const PanelSpec kPanels[PANEL_COUNT] = {
    {&row_eax, OBJ_EXTENDED_REGISTER, 100, 1200, str_con::Extended_Accumulator_Register, str_con::EAX, true},
    {&row_ebx, OBJ_EXTENDED_REGISTER, 800, 1200, str_con::Extended_Base_Register, str_con::EBX, true},
    {&row_ecx, OBJ_EXTENDED_REGISTER, 1500, 1200, str_con::Extended_Counter_Register, str_con::ECX, true},
    {&row_edx, OBJ_EXTENDED_REGISTER, 2200, 1200, str_con::Extended_Data_Register, str_con::EDX, true},
    {&row_esp, OBJ_EXTENDED_REGISTER, 100, 1700, str_con::Extended_Stack_Pointer, str_con::ESP, true},
    {&row_ebp, OBJ_EXTENDED_REGISTER, 800, 1700, str_con::Extended_Stack_Base_Pointer, str_con::EBP, true},
    {&row_edi, OBJ_EXTENDED_REGISTER, 1500, 1700, str_con::Extended_Destination_Register, str_con::EDI, true},
    {&row_esi, OBJ_EXTENDED_REGISTER, 2200, 1700, str_con::Extended_Source_Register, str_con::ESI, true},
    {&row_alu, OBJ_ARITHMETIC_UNIT, 2912, 928, str_con::Arithmetic_Logic_Unit, str_con::ALU, false},
    {&row_eflags, OBJ_EFLAGS_REGISTER, 4096, 1312, str_con::Extended_Flags_Register, str_con::EFLAGS, false},
    {&row_ram, OBJ_COMPONENT_RAM, 100, -800, str_con::Main_Memory, str_con::RAM, false},
    {&row_eip, OBJ_EXTENDED_REGISTER, 1456, -240, str_con::Extended_Instruction_Pointer, str_con::EIP, true},
    {&row_isbq, OBJ_COMPONENT_ISBQ, 160, 32, str_con::Instruction_Steam_Prefetch_Queue, str_con::ISBQ, false},
    {&row_ecu, OBJ_COMPONENT_CONTROL_UNIT, -700, -350, str_con::Execution_Control_Unit, str_con::ECU, false},
    {&row_o_device, OBJ_OUTPUT_DEVICE, 2500, -1500, str_con::Output_Device, str_con::OUT, false},
    {&row_i_device, OBJ_INPUT_DEVICES, -1500, 1000, str_con::In_Ports, str_con::IN, false},
};

namespace {

using qwl::Value;

// The view starts as large as the room. The camera, the application surface and the GUI layer are
// given the same size further down.
constexpr double kViewWidth = kRoomWidth;
constexpr double kViewHeight = kRoomHeight;

// A built-in variable, whole or one element, through its row of the runner's table.
void SetBuiltin(CInstance* self, const OVCVarRow& row, int32_t index, Value value)
{
    BuiltinVar_Set(self, row.id, index, value.get());
}
// Pass ARRAY_INDEX_NO_INDEX for a variable that is not an array, such as depth, and the element
// number for one that is, such as the view arrays.
Value GetBuiltin(CInstance* self, const OVCVarRow& row, int32_t index)
{
    Value value;
    BuiltinVar_Get(self, row.id, index, value.get());
    return value;
}

Value Hsv(CInstance* self, CInstance* other, double h, double s, double v)
{
    Value hue(h), saturation(s), brightness(v), colour;
    qwl::CallBuiltin(self, other, colour.get(), ref_make_color_hsv, hue, saturation, brightness);
    return colour;
}

// An array literal of values.
Value Array(CInstance* self, CInstance* other, Value* elements, int32_t count)
{
    // Room for 128 pointers and no check of count, so no caller may pass more. The ASCII table
    // uses all 128. The pointers refer to the caller's elements, which must stay alive until the
    // call below returns.
    RValue* pointers[128];
    for (int32_t i = 0; i < count; ++i) pointers[i] = elements[i].get();
    Value array;
    Builtin_CallRow(self, other, array.get(), count, &ref_NewQWLArray, pointers);
    return array;
}

Value ConText(int32_t index) { return Value(GameString(STRINGS_CON, index)); }

// Turns a row of the script table into a script id and runs that script as the constructor of a
// new object.
Value NewRecord(CInstance* self, CInstance* other, int32_t row)
{
    Value constructor(ScriptRow_Id(row));
    return qwl::New(self, other, ref_NewQWLObject, *constructor.get());
}

// Takes the value by non-const reference, so callers need a named Value and cannot pass a
// temporary. Setting a key that is already present replaces its value.
void MapSet(CInstance* self, CInstance* other, Value& map, double key, Value& value)
{
    Value keyValue(key), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_set, map, keyValue, value);
}

void SetColours(CInstance* self, CInstance* other)
{
    qwl::SetGlobal(row_intelLight, Value(PackColour(0, 199, 253)));
    qwl::SetGlobal(row_intelDark, Value(PackColour(0, 104, 181)));
    qwl::SetGlobal(row_intelDark2, Hsv(self, other, 146, 255, 100));
    qwl::SetGlobal(row_intelDark3, Hsv(self, other, 146, 195, 80));
    qwl::SetGlobal(row_intelDark4, Hsv(self, other, 146, 195, 20));
    qwl::SetGlobal(row_gold, Value(PackColour(255, 215, 0)));
    qwl::SetGlobal(row_gold2, Value(PackColour(235, 175, 0)));
    qwl::SetGlobal(row_superdark, Value(PackColour(15, 15, 15)));
    // Together with the zero count this means that nothing is selected. It is the same pair of
    // values that ClearSelection in the camera code writes.
    qwl::SetGlobal(row_selected_component, Value(-4.0));
    qwl::SetGlobal(row_components_selected, Value(0.0));
    qwl::SetGlobal(row_alternator, Value(false));
    Value labelColours[] = {Value(255.0),   Value(4235519.0),  Value(65535.0),  Value(32768.0),
                            Value(65280.0), Value(16711680.0), Value(8388736.0)};
    // The count is given by hand and must match the list above; a larger one would read past its
    // end.
    qwl::SetGlobal(row_labelcolors, Array(self, other, labelColours, 7));
    qwl::SetGlobal(row_mouse_over_codepane, Value(false));
    qwl::SetGlobal(row_mouse_over_toolbox, Value(false));
    qwl::SetGlobal(row_stepsperframe, Value(1.0));
    qwl::SetGlobal(row_heatlevel, Value(0.0));
    qwl::SetGlobal(row_vol, Value(1.0));
}

void CreatePortMap(CInstance* self, CInstance* other)
{
    Value map;
    qwl::CallBuiltin(self, other, map.get(), ref_ds_map_create);
    // The global can be set while the map is still empty, because the value is a handle to the map
    // and entries added later are seen through it.
    qwl::SetGlobal(row_port_to_in_devices, map);
    // A new map holds no key yet, so setting a key adds it.
    Value keyboard = NewRecord(self, other, SCRIPT_CON_RECORD_FIRST);
    // Ports 0 and 1 use the first two record constructors, which is why the panel constructors
    // start at an offset of 2.
    MapSet(self, other, map, 0, keyboard);
    Value pad = NewRecord(self, other, SCRIPT_CON_RECORD_FIRST + 1);
    MapSet(self, other, map, 1, pad);
}

void CreatePanels(CInstance* self, CInstance* other)
{
    // PANEL_COUNT has to equal the number of rows in kPanels. A row too many does not compile,
    // while a row too few would leave a null conVariable to be dereferenced below.
    for (int32_t i = 0; i < PANEL_COUNT; ++i) {
        const PanelSpec& spec = kPanels[i];
        // Skips the two input device records. Row 0 (eax) uses constructor row
        // SCRIPT_CON_RECORD_FIRST + 2, and row 15 (i_device) uses SCRIPT_CON_RECORD_FIRST + 17.
        // Moving a row of kPanels without its constructor would give a panel the record of
        // another.
        Value record = NewRecord(self, other, SCRIPT_CON_RECORD_FIRST + 2 + i);
        Value x(spec.x), y(spec.y), depth(0.0), object(static_cast<double>(spec.object)), instance;
        // The record goes in as the last argument, so its variables are on the new instance before
        // that instance's Create event runs.
        qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, x, y, depth, object, record);
        // The variable is set only after the instance exists. While a panel is being created, the
        // controller holds the panels of earlier rows but not yet this one or later ones.
        qwl::StoreMember(self, *spec.conVariable, instance);
    }
}

// Sets the built-in view variables first and derives the rest from them, so the camera, the
// surface and the zoom base start out in agreement.
void SetUpViewAndCamera(CInstance* self, CInstance* other)
{
    SetBuiltin(self, row_view_enabled, ARRAY_INDEX_NO_INDEX, Value(true));
    SetBuiltin(self, row_view_visible, 0, Value(true));
    SetBuiltin(self, row_view_wview, 0, Value(kViewWidth));
    SetBuiltin(self, row_view_hview, 0, Value(kViewHeight));
    SetBuiltin(self, row_view_xview, 0, Value(0.0));
    SetBuiltin(self, row_view_yview, 0, Value(0.0));
    qwl::StoreMember(self, row_save_as_name, Value(GameString(STRINGS_CON, str_con::empty)));

    // Read back from the runner instead of reusing the constants, so the camera gets the values
    // that the view variables really hold.
    Value x = GetBuiltin(self, row_view_xview, 0), y = GetBuiltin(self, row_view_yview, 0);
    Value w = GetBuiltin(self, row_view_wview, 0), h = GetBuiltin(self, row_view_hview, 0);
    Value camera, ignored, viewZero(0.0);
    qwl::CallBuiltin(self, other, camera.get(), ref_camera_create_view, x, y, w, h);
    qwl::StoreMember(self, row_camera, camera);
    // Creating the camera does not attach it to a view; this call makes view 0 use it.
    qwl::CallBuiltin(self, other, ignored.get(), ref_view_set_camera, viewZero, camera);
    // These keep the starting size after zooming has changed the view. The camera code divides
    // them by zoom_speed to get its zoom step, so zoom_speed must not be zero, and a larger value
    // makes each step smaller.
    qwl::StoreMember(self, row_window_max_w, w);
    qwl::StoreMember(self, row_window_max_h, h);
    qwl::StoreMember(self, row_zoom_speed, Value(10.0));

    Value surface = GetBuiltin(self, row_application_surface, ARRAY_INDEX_NO_INDEX);
    // The surface gets the size of the view, so at the starting zoom one room unit covers one
    // surface pixel.
    qwl::CallBuiltin(self, other, ignored.get(), ref_surface_resize, surface, w, h);
    Value guiWidth(kViewWidth), guiHeight(kViewHeight);
    qwl::CallBuiltin(self, other, ignored.get(), ref_display_set_gui_size, guiWidth, guiHeight);
    qwl::CallBuiltin(self, other, ignored.get(), ref_camera_set_view_pos, camera, x, y);
    qwl::CallBuiltin(self, other, ignored.get(), ref_camera_set_view_size, camera, w, h);

    Value mouseX, mouseY;
    qwl::CallBuiltin(self, other, mouseX.get(), ref_window_views_mouse_get_x);
    qwl::CallBuiltin(self, other, mouseY.get(), ref_window_views_mouse_get_y);
    // Gives the drag code an anchor before the first press; each press then overwrites it.
    qwl::StoreMember(self, row_mouse_xstart, mouseX);
    qwl::StoreMember(self, row_mouse_ystart, mouseY);

    Value displayWidth, displayHeight;
    qwl::CallBuiltin(self, other, displayWidth.get(), ref_display_get_width);
    qwl::CallBuiltin(self, other, displayHeight.get(), ref_display_get_height);
    // The window takes half of the display in each direction, so a 1920 by 1080 display gives 960
    // by 540. It is independent of the view size set above.
    Value windowWidth(RValue_AsReal(displayWidth.get()) / 2), windowHeight(RValue_AsReal(displayHeight.get()) / 2);
    qwl::CallBuiltin(self, other, ignored.get(), ref_window_set_size, windowWidth, windowHeight);
}

// Builds one list of mode names for each operand size, then a map from the size in bytes to its
// list. Only the keys 1, 2 and 4 exist, so a lookup with another size finds no list.
void CreateHelperModes(CInstance* self, CInstance* other)
{
    Value one[] = {ConText(str_con::Little_Endian_Hex), ConText(str_con::ASCII_Character),
                   ConText(str_con::Pixel_Brightness), ConText(str_con::Input_Device_Port)};
    Value two[] = {ConText(str_con::Little_Endian_Hex)};
    Value four[] = {ConText(str_con::Little_Endian_Hex), ConText(str_con::RGBA_Color)};
    qwl::SetGlobal(row_immHelperModes_1byte, Array(self, other, one, 4));
    qwl::SetGlobal(row_immHelperModes_2byte, Array(self, other, two, 1));
    qwl::SetGlobal(row_immHelperModes_4byte, Array(self, other, four, 2));
    Value map;
    qwl::CallBuiltin(self, other, map.get(), ref_ds_map_create);
    qwl::SetGlobal(row_immedate_size_to_helpermodes, map);
    // The map is filled from the globals, so these must be set before this point. One variable is
    // reused for all three lists because MapSet needs a named Value.
    Value modes = qwl::Global(row_immHelperModes_1byte);
    MapSet(self, other, map, 1, modes);
    modes = qwl::Global(row_immHelperModes_2byte);
    MapSet(self, other, map, 2, modes);
    modes = qwl::Global(row_immHelperModes_4byte);
    MapSet(self, other, map, 4, modes);
}

void CreateAsciiTable(CInstance* self, CInstance* other)
{
    // Covers codes 0 to 127, which is exactly what the pointer array in Array can hold. Raising it
    // means enlarging that array too.
    constexpr int32_t kCodes = 128;
    Value names[kCodes];
    // The position in the list is the character code, so the name for code 65 is element 65. The
    // order of the string table has to stay the same.
    for (int32_t code = 0; code < kCodes; ++code) names[code] = Value(GameString(STRINGS_ASCII_TABLE, code));
    qwl::SetGlobal(row_ascii_table, Array(self, other, names, kCodes));
}

}  // namespace

void qwl_Object_con_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_con_Create_0");
    SetColours(self, other);

    qwl::StoreMember(self, row_sliding_vol_slider, Value(0.0));
    qwl::StoreMember(self, row_tick, Value(0.0));
    qwl::StoreMember(self, row_init, Value(false));
    Value size(64.0), grid;
    qwl::CallBuiltin(self, other, grid.get(), ref_surface_create, size, size);
    qwl::StoreMember(self, row_grid, grid);
    qwl::StoreMember(self, row_stop_after_step, Value(false));
    qwl::SetGlobal(row_mouse_is_over_modrm, Value(false));

    CreatePortMap(self, other);
    qwl::StoreMember(self, row_running, Value(false));
    qwl::StoreMember(self, row_overclock, Value(false));
    qwl::StoreMember(self, row_interval, Value(3.0));

    // The colours, the port map and the running flags are set by now, so code that runs while a
    // panel is created can read them. The camera and the helper modes do not exist yet at this
    // point.
    CreatePanels(self, other);
    // The panels were created at depth 0. Instances with a larger depth are drawn earlier, so the
    // controller's drawing ends up behind theirs.
    SetBuiltin(self, row_depth, ARRAY_INDEX_NO_INDEX, Value(256.0));
    SetUpViewAndCamera(self, other);

    qwl::StoreMember(self, row_selection_marquee, Value(false));
    qwl::StoreMember(self, row_marquee_x, Value(0.0));
    qwl::StoreMember(self, row_marquee_y, Value(0.0));
    CreateHelperModes(self, other);
    CreateAsciiTable(self, other);

    Value method;
    // Binds the function to this instance, so it runs with the controller as self whoever calls
    // it.
    RValue_SetNewMethod(method.get(), qwl_Script_asciiCMP_at_qwl_Object_con_Create_0,
                        reinterpret_cast<OVObjectBase*>(self));
    qwl::StoreMember(self, row_asciiCMP, method);
}

// True when the entry equals the last typed character.
RValue* qwl_Script_asciiCMP_at_qwl_Object_con_Create_0(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                       RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_asciiCMP@qwl_Object_con_Create_0");
    // A missing or null argument is replaced by a default Value, so the comparison below still has
    // something to work on.
    Value entry = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    Value lastChar = GetBuiltin(self, row_keyboard_lastchar, ARRAY_INDEX_NO_INDEX);
    RValue_InitBool(result, RValue_Equals(entry.get(), lastChar.get()));
    return result;
}

}  // namespace game
