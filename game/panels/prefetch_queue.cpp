// The prefetch queue panel `component_ISBQ`: six cells in the colours of the
// blocks after the instruction pointer, refilled by its method update_data,
// drawn as a chip with contact tabs over the base panel.
#include <cstdint>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/script/script_methods.h"

namespace game {

using namespace panel;

namespace {

// Used to create, refill and draw the array. The drawing also divides the width by 7, one more
// than this, and by 14, so a new length needs new divisors there.
constexpr int32_t kQueueLength = 6;

}  // namespace

void qwl_Object_component_ISBQ_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ISBQ_PreCreate_0");
    Inherited(self, other);
    // Set after the inherited event, so these limits replace any it set. ResizeByGrips reads them
    // at each draw; both are multiples of 16, so the snap leaves them reachable.
    SetOwn(self, row_max_width, 1024);
    SetOwn(self, row_max_height, 512);
}

void qwl_Object_component_ISBQ_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ISBQ_Create_0");
    // array_create fills the array with 0, which BlockPresent counts as empty, so unfilled cells
    // are drawn plain. The array is stored before the inherited event runs.
    Value size(static_cast<double>(kQueueLength)), data;
    qwl::CallBuiltin(self, other, data.get(), ref_array_create, size);
    qwl::StoreMember(self, row_data, data);
    Inherited(self, other);
    // 812 is not a multiple of 16: ResizeByGrips takes it to 800 in the first draw if nothing else
    // changes it before. The height of 256 stays.
    SetOwn(self, row_width, 812);
    SetOwn(self, row_height, 256);
    Value method;
    // The method is bound to this panel, whose data it refills.
    RValue_SetNewMethod(method.get(), qwl_Script_update_data_at_qwl_Object_component_ISBQ_Create_0,
                        reinterpret_cast<OVObjectBase*>(self));
    qwl::StoreMember(self, row_update_data, method);
}

// The six cells after EIP, strictly inside 0 .. end_of_textsection.
RValue* qwl_Script_update_data_at_qwl_Object_component_ISBQ_Create_0(CInstance* self, CInstance* other, RValue* result,
                                                                     int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_update_data@qwl_Object_component_ISBQ_Create_0");
    RValue_InitUndefined(result);
    HighlightComponent(self, other, qwl::Target(self));
    // Read once, so that all six addresses count from the same value.
    const double eip = Number(qwl::Get(qwl::Get(ObjectTarget(OBJ_CON), row_eip), row_value));
    for (int32_t i = 0; i < kQueueLength; ++i) {
        const double address = eip + i + 1;
        const double end = Number(qwl::Get(ObjectTarget(OBJ_V_OPERATING_SYSTEM), row_end_of_textsection));
        // With eip 100 and an end of 104, addresses 101 to 103 are looked up and the last three
        // cells become 0. With eip -1 the first address is 0 and its cell stays empty.
        if (address < end && address > 0) {
            Value cells = qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_blocks_array);
            const RValue* cell = RValue_ArrayElement(cells.get(), Real_TruncateToInt32(address));
            // A null element, for an address the array does not hold, is stored as 0, an empty
            // cell.
            qwl::StoreMemberElement(self, row_data, i, cell != nullptr ? Value(*cell) : Value(0.0));
        } else {
            // Writing 0 clears what an earlier refill left in this cell.
            qwl::StoreMemberElement(self, row_data, i, Value(0.0));
        }
    }
    return result;
}

void qwl_Object_component_ISBQ_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ISBQ_Draw_0");
    Inherited(self, other);
    // Everything after the inherited drawing is guarded: an error goes to
    // the debug output.
    DrawGuarded(self, other, [&] {
        SetAlpha(1);
        SetColour(GlobalNumber(row_intelDark4));
        SetFont(FNT_TEXT);
        const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
        double w = Own(self, row_width), h = Own(self, row_height);
        // The tabs span ninths 1 to 4 and 6 to 8 of the width and stand out by d above and below,
        // about 14 at a height of 256. The body is painted over them later, so only these ends
        // remain visible.
        const double u = w / 9, d = Clamp(h / 18, 0, 64);
        const double gold = GlobalNumber(row_gold), gold2 = GlobalNumber(row_gold2);
        RoundRectColourExt(x + u, y - d, x + 4 * u, y + h + d, 128, 128, gold, gold2);
        RoundRectColourExt(x + 6 * u, y - d, x + 8 * u, y + h + d, 128, 128, gold, gold2);
        SetColour(0);
        RoundRectExt(x + u, y - d, x + 4 * u, y + h + d, 128, 128, true);
        RoundRectExt(x + 6 * u, y - d, x + 8 * u, y + h + d, 128, 128, true);

        const Mouse mouse = ReadMouse(self, other);
        const bool selected = OwnTruth(self, row_selected);
        const bool hover = InRectangle(self, other, mouse.x, mouse.y, x, y, x + w, y + h);
        DropShadow(self, other, x, y, x + w, y + h);
        GoldPins(self, other);
        SetColour(GlobalNumber(hover || selected ? row_intelDark2 : row_intelDark3));
        Rect(x, y, x + w, y + h);
        SetColour(selected ? kWhite : GlobalNumber(row_intelLight));
        RectangleOutline(self, other, x, y, x + w, y + h, 12);

        // An entry naming a block destroyed since the refill shows as empty.
        const double plain = GlobalNumber(row_intelDark4);
        for (int32_t i = 0; i < kQueueLength; ++i) {
            const double hh = h / 4, hw = w / 14;
            // Centres lie w / 7 apart and cells are twice w / 14 wide, so neighbours touch. At a
            // width of 800 the first runs from about 57 to 171 and the last ends near 743, leaving
            // equal margins.
            const double cx = x + (w / 7) * (i + 1), cy = y + h / 2;
            const RValue* slot = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(self, row_data)), i);
            const Value entry = slot != nullptr ? Value(*slot) : Value(0.0);
            // Tested before the colours are read, since those come from the block itself.
            const bool present = BlockPresent(self, other, entry);
            SetColour(present ? Number(qwl::Get(entry, row_main_color)) : plain);
            Rect(cx - hw, cy - hh, cx + hw, cy + hh);
            SetColour(present ? Number(qwl::Get(entry, row_secondary_color)) : plain);
            Rect(cx - hw / 2, cy - hh / 2, cx + hw / 2, cy + hh / 2);
            SetColour(0);
            RectangleOutline(self, other, cx - hw, cy - hh, cx + hw, cy + hh, 6);
        }

        SetColour(0);
        SetAlpha(0.4);
        // Marks the move grip, with the same corners that HandleStripsAndPresses tests. Its colour
        // and alpha carry over to the strips drawn there.
        Triangle(x, y, x + 64, y, x, y + 64);
        HandleStripsAndPresses(self, other, mouse, x, y, w, h, hover || selected);
        ResizeByGrips(self, mouse, x, y, Own(self, row_max_width), Own(self, row_max_height));
        // Read again because the resize may just have changed them; the title plate below follows
        // the new size, while the body above was drawn with the old one.
        w = Own(self, row_width), h = Own(self, row_height);

        // Needed here because HandleStripsAndPresses leaves the alpha at 0.4 when the panel is
        // neither hovered nor selected.
        SetAlpha(1);
        SetColour(plain);
        // The plate runs from w / 8 to 3w / 8, 100 to 300 at a width of 800, centred on the
        // title's w / 4. Its height comes from a string of the table, not from the title drawn on
        // it.
        Rect(x + w / 4 - w / 8, y + 8, x + w / 4 + w / 8,
             y + StringHeight(self, other, editor::Text(STRINGS_COMPONENT_ISBQ, str_component_ISBQ::E)) + 8);
        SetColour(GlobalNumber(row_intelLight));
        SetHalign(1);
        Text(self, other, x + w / 4, y + 5, Value(*qwl::Member(self, row_title)));
        // Alignment is part of the shared draw state, so it is put back for later text.
        SetHalign(0);

        // Comes last because it may write a new x and y and, on a release, clears the flags that
        // the calls above set and use.
        FollowTheMove(self, mouse, x, y);
        SetAlpha(1);
    });
}

}  // namespace game
