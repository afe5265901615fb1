// Result write-back: a register panel re-encodes its 32 bits; a RAM block
// takes its value's signed 32-bit form and rewrites the texts the code pane
// shows for it.
#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_variables.h"

namespace game {

namespace {

using namespace cpu;

// Tells a register panel from a RAM block by the object the instance was made from. A value that
// is no instance, such as a plain struct, is turned away before the with loop is entered.
bool IsRegisterPanel(CInstance* self, CInstance* other, const Value& dest)
{
    const RValue* raw = dest.get();
    const uint32_t kind = RValue_Kind(raw);
    const bool instance = kind == VALUE_REF || (kind == VALUE_OBJECT && raw->obj != nullptr &&
                                                raw->obj->m_objectKind == OBJECT_KIND_INSTANCE);
    if (!instance) return false;
    Value object;
    qwl::WithLoop with(self, other, *raw);
    // Inside the loop self stands for the destination, so this reads its object_index and not the
    // caller's. If the loop does not run, the object stays undefined.
    if (with.Runs()) BuiltinVar_Get(self, row_object_index.id, ARRAY_INDEX_NO_INDEX, object.get());
    return IsObject(object, OBJ_EXTENDED_REGISTER) || IsObject(object, OBJ_REGISTER);
}

}  // namespace

RValue* qwl_Script_update_dest_value(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_update_dest_value");
    RValue_InitUndefined(result);
    const Value dest = Argument(argc, args, 0);
    // A panel keeps its value as the operation left it; only its display is worked out again.
    if (IsRegisterPanel(self, other, dest)) {
        RefreshRegister(self, other, dest);
        return result;
    }
    Value value = Field(dest, row_value);
    Debug(self, other, LiveText(str_live_system::Updating_dest_value));
    Debug(self, other, value);
    const uint32_t kind = RValue_Kind(value.get());
    // Other kinds, such as text or undefined, pass on unchanged. Numbers are wrapped: 4294967295
    // becomes -1.
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
        value = Value(Alu_SignedWord(RValue_AsReal(value.get())));
        SetField(dest, row_value, value);
    }
    // This and the texts below are made from the wrapped value, so they must follow the step above
    // or they would disagree with the value stored.
    SetField(dest, row_decimal_data, value);
    // Eight hex digits are 32 bits, the width the four-byte form needs.
    Value digits(8.0), hex, bytes;
    RValue* hexArgs[] = {value.get(), digits.get()};
    qwl_Script_dec_to_hex(self, other, hex.get(), 2, hexArgs);
    RValue* byteArgs[] = {hex.get()};
    qwl_Script_format_hex_4bytes(self, other, bytes.get(), 1, byteArgs);
    SetField(dest, row_opcode, bytes);
    SetField(dest, row_subtitle, Text(self, other, value));
    return result;
}

}  // namespace game
