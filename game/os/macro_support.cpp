/*
 * Turns runtime values into plain text, shows messages and reads cells of the memory grid for the
 * macro code. GridCell answers an address outside the grid with the number 0, which is what
 * IsEmptyCell tests for, so such an address counts as empty.
 */
#include "game/os/macro_support.h"

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"

namespace game::macro {

std::string TextOf(const Value& value)
{
    return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : std::string();
}

void Message(CInstance* self, CInstance* other, const std::string& text)
{
    Value shown(text.c_str()), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_message, shown);
    ClearSelection();
}

void Debug(CInstance* self, CInstance* other, const Value& text)
{
    Value shown(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, shown);
}

Value GridCell(double address)
{
    const Value grid = qwl::Get(qwl::Target(static_cast<double>(OBJ_BLOCKS_FRAME)), row_blocks_array);
    // Written as a negated range so that NaN is turned away too. The upper bound keeps the cast
    // within int32_t; a fraction is cut, so 3.7 reads cell 3.
    if (!(address >= 0 && address < 2147483647.0)) return Value(0.0);
    const RValue* cell = Array_ElementPtr(grid.get(), static_cast<int32_t>(address));
    return cell != nullptr ? Value(*cell) : Value(0.0);
}

bool IsEmptyCell(const Value& cell)
{
    const Value zero(0.0);
    return RValue_Equals(cell.get(), zero.get());
}

void ClearSelection() { qwl::Set(qwl::Target(static_cast<double>(OBJ_CON)), row_selection_marquee, Value(0.0)); }

}  // namespace game::macro
