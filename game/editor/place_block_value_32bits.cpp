// place_block_value_32bits(value, address): the processor's stack writes. A
// "32-bit immediate" block holding the value replaces the blocks whose heads
// stand in its four cells (no look-back), with the value's four bytes, lowest
// first, in its opcode text. A value beyond 32 bits shows its bytes modulo
// 2^32, as memory would hold them.
#include <cmath>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"

namespace game {

namespace {

using editor::Value;

// The value cut toward zero to a whole number, as the hexadecimal text reads
// it, and brought into 0 .. 2^32 - 1.
double Modulo32(double value)
{
    constexpr double kRange = 4294967296.0;
    if (!std::isfinite(value)) return 0;
    double wrapped = std::fmod(std::trunc(value), kRange);
    if (wrapped < 0) wrapped += kRange;
    return wrapped;
}

Value Coordinate(CInstance* self, const OVCVarRow& row)
{
    try {
        return qwl::Get(qwl::Target(self), row);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        return Value(0.0);
    }
}

}  // namespace

RValue* qwl_Script_place_block_value_32bits(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_place_block_value_32bits");
    RValue_InitUndefined(result);
    const Value value = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value(0.0);
    const double address = argc > 1 && args[1] != nullptr ? RValue_AsReal(args[1]) : 0;
    // Only the head cell is written: one outside memory would grow the array.
    if (!editor::InMemory(address)) {
        editor::PlaySound(self, other, editor::SOUND_NOTHING_REMOVED);
        return result;
    }
    for (int32_t i = 0; i < 4; ++i) {
        Value cleared[] = {Value(address + i), Value(true)};
        editor::CallRow(self, other, SCRIPT_DESTROY_BLOCK, cleared, 2);
    }

    Value constructor(ScriptRow_Id(SCRIPT_VALUE_32BITS_RECORD)), position(address);
    Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), position);
    Value x = Coordinate(self, row_x), y = Coordinate(self, row_y), depth(0.0);
    Value object(static_cast<double>(OBJ_BLOCK)), block;
    qwl::CallBuiltin(self, other, block.get(), ref_instance_create_depth, x, y, depth, object, record);
    editor::SetCell(address, block);
    Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, position);

    qwl::Set(block, row_decimal_data, value);
    qwl::Set(block, row_value, value);
    qwl::Set(block, row_show_imm_editor, Value(false));
    qwl::Set(block, row_subtitle, editor::String(self, other, value));

    Value wrapped(Modulo32(editor::Number(qwl::Get(block, row_decimal_data)))), digits(8.0), hex, bytes;
    RValue* hexArgs[] = {wrapped.get(), digits.get()};
    qwl_Script_dec_to_hex(self, other, hex.get(), 2, hexArgs);
    RValue* byteArgs[] = {hex.get()};
    qwl_Script_format_hex_4bytes(self, other, bytes.get(), 1, byteArgs);
    qwl::Set(block, row_opcode, bytes);

    editor::PlaySound(self, other, editor::SOUND_PLACED);
    Value changed[] = {Value(address)};
    editor::CallRow(self, other, SCRIPT_UPDATE_BLOCKS_IN_SYSTEM, changed, 1);
    return result;
}

}  // namespace game
