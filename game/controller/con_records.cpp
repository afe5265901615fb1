// The records the controller's Create event builds: the two input-device
// records of the port map, then one panel record for each of the sixteen
// panels, in the order the panels are made. Each constructor runs with self
// the new struct and gives it its fields in the record's order.
#include "game/controller/controller.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"

namespace game {

namespace {

using qwl::Value;

// Sets the record up with value 0. The Step event later overwrites `value` in the records it finds
// at port 0 (keyboard) and port 1 (direction pad).
void InDeviceRecord(CInstance* self, int32_t name)
{
    qwl::StoreMember(self, row_value, Value(0.0));
    qwl::StoreMember(self, row_name, Value(GameString(STRINGS_CON, name)));
}

// `panel` indexes `kPanels` without a range check, so a constructor must pass an index the table
// has.
void ComponentRecord(CInstance* self, int32_t panel)
{
    const PanelSpec& spec = kPanels[panel];
    qwl::StoreMember(self, row_component_label, Value(GameString(STRINGS_CON, spec.label)));
    qwl::StoreMember(self, row_title, Value(GameString(STRINGS_CON, spec.title)));
    // Only register panels get a `value` field; on the others the constructor adds none, so code
    // reading it must know which kind it has.
    if (spec.isRegister) qwl::StoreMember(self, row_value, Value(0.0));
}

}  // namespace

// Defines one constructor. The number is pasted into the C++ name, with `_at_`, and into the
// frame's name, with `@`. `body` sees the function's own `self`, the new struct, and fills it in
// place, which is why `result` is only set to undefined and returned.
#define GAME_CON_RECORD(number, body)                                                                                 \
    RValue* qwl_Script____struct___##number##_at_qwl_Object_con_Create_0(CInstance* self, CInstance*, RValue* result, \
                                                                         int32_t, RValue**)                           \
    {                                                                                                                 \
        qwl::ScriptFrame frame("qwl_Script____struct___" #number "@qwl_Object_con_Create_0");                         \
        RValue_InitUndefined(result);                                                                                 \
        body;                                                                                                         \
        return result;                                                                                                \
    }

// From 93 on, the panel index is the constructor's number minus 93: 100 builds panel 7 and 108
// builds panel 15. Inserting a constructor or reordering `kPanels` breaks this pairing.
GAME_CON_RECORD(91, InDeviceRecord(self, str_con::KB_Last_Char_ASCII))
GAME_CON_RECORD(92, InDeviceRecord(self, str_con::t8_Direction_DPAD))
GAME_CON_RECORD(93, ComponentRecord(self, 0))
GAME_CON_RECORD(94, ComponentRecord(self, 1))
GAME_CON_RECORD(95, ComponentRecord(self, 2))
GAME_CON_RECORD(96, ComponentRecord(self, 3))
GAME_CON_RECORD(97, ComponentRecord(self, 4))
GAME_CON_RECORD(98, ComponentRecord(self, 5))
GAME_CON_RECORD(99, ComponentRecord(self, 6))
GAME_CON_RECORD(100, ComponentRecord(self, 7))
GAME_CON_RECORD(101, ComponentRecord(self, 8))
GAME_CON_RECORD(102, ComponentRecord(self, 9))
GAME_CON_RECORD(103, ComponentRecord(self, 10))
GAME_CON_RECORD(104, ComponentRecord(self, 11))
GAME_CON_RECORD(105, ComponentRecord(self, 12))
GAME_CON_RECORD(106, ComponentRecord(self, 13))
GAME_CON_RECORD(107, ComponentRecord(self, 14))
GAME_CON_RECORD(108, ComponentRecord(self, 15))

}  // namespace game
