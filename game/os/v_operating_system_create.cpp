// The operating system's Create event: the memory map of the 1400 RAM cells,
// the OS pane's state, the stack registers' start value and the two macro
// methods.
#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/os/file_guard.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/script/script_methods.h"

namespace game {

namespace {

using qwl::Value;

// Prepares the operating system object in one pass: region bounds, pane geometry, macro fields and
// the two stack registers. The bounds have to be stored first, because the registers' start value
// is read back from self. The registers live in panels reached through the controller object, so
// each is written there and its update script is then run with that panel as self. Clearing stale
// saves and binding the macro methods come last.
Value ControllerPanel(const OVCVarRow& row) { return qwl::Get(qwl::Target(static_cast<double>(OBJ_CON)), row); }

// With the controller's register panel `row` as self: its bits from its value.
void UpdateRegisterBits(CInstance* self, CInstance* other, const OVCVarRow& row)
{
    Value panel = ControllerPanel(row);
    // The loop rebinds self and other to the panel, so the member read and the script call below
    // act on the panel. Both are this function's own parameters, so the caller's pointers stay as
    // they were.
    qwl::WithLoop with(self, other, *panel.get());
    if (with.Runs()) do {
            Value current(*qwl::Member(self, row_value));
            RValue* args[] = {current.get()};
            Value ignored;
            ScriptRow_Routine(SCRIPT_UPDATE_REGISTER_DATA)(self, other, ignored.get(), 1, args);
        } while (with.Next());
}

void BindMethod(CInstance* self, const OVCVarRow& row, CompiledScriptRoutine routine)
{
    Value method;
    RValue_SetNewMethod(method.get(), routine, reinterpret_cast<OVObjectBase*>(self));
    qwl::StoreMember(self, row, method);
}

}  // namespace

void qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_v_operating_system_Create_0");
    // Each bound is the last address inside its region, so the next region starts one higher: text
    // ends at 399, data runs 400 to 499, bss 500 to 599, stack and heap 600 to 999, and the
    // display buffer 1000 to 1399.
    qwl::StoreMember(self, row_end_of_textsection, Value(399.0));
    qwl::StoreMember(self, row_end_of_datasection, Value(499.0));
    qwl::StoreMember(self, row_end_of_bss, Value(599.0));
    qwl::StoreMember(self, row_end_of_stackandheap, Value(999.0));
    qwl::StoreMember(self, row_end_of_displaybuffer, Value(1399.0));

    qwl::StoreMember(self, row_pane_open, Value(0.0));
    qwl::StoreMember(self, row_filebrowser_x, Value(400.0));
    qwl::StoreMember(self, row_filebrowser_y, Value(260.0));
    // Only a starting value: the Draw GUI event recomputes the width on each draw while the pane
    // is open.
    qwl::StoreMember(self, row_filebrowser_width, Value(2000.0));
    qwl::StoreMember(self, row_filebrowser_height, Value(1500.0));

    qwl::StoreMember(self, row_macromaker_firstaddress, Value(0.0));
    qwl::StoreMember(self, row_macromaker_lastaddress, Value(0.0));
    qwl::StoreMember(self, row_macromaker_macrolength, Value(0.0));
    qwl::StoreMember(self, row_macromaker_macroname,
                     Value(GameString(STRINGS_V_OPERATING_SYSTEM, str_v_operating_system::mymacro)));
    qwl::StoreMember(self, row_macrogetter_page, Value(0.0));
    Value list;
    qwl::CallBuiltin(self, other, list.get(), ref_ds_list_create);
    qwl::StoreMember(self, row_macros_array, list);

    const Value stackTop(*qwl::Member(self, row_end_of_stackandheap));
    qwl::Set(ControllerPanel(row_esp), row_value, stackTop);
    qwl::Set(ControllerPanel(row_ebp), row_value, stackTop);
    // These calls must follow the writes above, since the script is handed the value the panel
    // holds at that moment, here 999.
    UpdateRegisterBits(self, other, row_esp);
    UpdateRegisterBits(self, other, row_ebp);

    // Saves a killed run left unfinished: the finished file kept its name.
    file_guard::ClearStaleSaves(self, other);

    BindMethod(self, row_update_macros, qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0);
    BindMethod(self, row_import_macro, qwl_Script_import_macro_at_qwl_Object_v_operating_system_Create_0);
}

}  // namespace game
