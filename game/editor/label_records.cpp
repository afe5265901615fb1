// The label records the code pane makes: the one a label put into a cell is
// created from, and the one the label tool hands the player to carry. Both
// take color, location, text and number, in that order, and run with self
// the new struct.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using editor::Value;

void Fill(CInstance* self, int32_t argc, RValue** args)
{
    const OVCVarRow* fields[] = {&row_color, &row_location, &row_text, &row_number};
    int32_t index = 0;
    for (const OVCVarRow* field : fields) {
        const Value value = index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
        qwl::StoreMember(self, *field, value);
        ++index;
    }
}

}  // namespace

RValue* qwl_Script____struct___89_at_qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance*, RValue* result,
                                                                     int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___89@qwl_Object_blocks_frame_Draw_64");
    RValue_InitUndefined(result);
    Fill(self, argc, args);
    return result;
}

RValue* qwl_Script____struct___90_at_qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance*, RValue* result,
                                                                     int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___90@qwl_Object_blocks_frame_Draw_64");
    RValue_InitUndefined(result);
    Fill(self, argc, args);
    return result;
}

}  // namespace game
