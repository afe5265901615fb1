// place_block(source, address): a new block copied from a palette entry (or
// a block of a macro's data) stands at the address. The blocks it would
// overlap go first, with those reaching into the address from up to nine
// cells before it; an opcode that takes a ModR/M byte gets its ModR/M block
// in the cell after it. Answers the new block, or -1 when the source is no
// instance or the address lies outside memory (refused with the "nothing"
// sound). A block whose own cells run past the end is placed: only its head
// cell is written. An instruction placed in the last cell puts its ModR/M
// block in the cell after it, and the cell array grows by one to hold it. A
// block record struct (how an imported macro keeps its blocks) is a source
// as well.

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"

namespace game {

namespace {

using editor::Value;

constexpr int32_t kLookBack = 10;

void DestroyForced(CInstance* self, CInstance* other, double address)
{
    Value args[] = {Value(address), Value(true)};
    editor::CallRow(self, other, SCRIPT_DESTROY_BLOCK, args, 2);
}


Value NewRecord(CInstance* self, CInstance* other, int32_t row, Value* fields, int32_t count)
{
    Value constructor(ScriptRow_Id(row));
    RValue* pointers[20] = {};
    RValue callee = *constructor.get();
    pointers[0] = &callee;
    for (int32_t i = 0; i < count; ++i) pointers[i + 1] = fields[i].get();
    Value record;
    Builtin_CallRow(self, other, record.get(), count + 1, &ref_NewQWLObject, pointers);
    return record;
}

Value Create(CInstance* self, CInstance* other, GameObject object, Value& record)
{
    Value x = qwl::Get(editor::CodePane(), row_x), y = qwl::Get(editor::CodePane(), row_y);
    Value depth(0.0), index(static_cast<double>(object)), instance;
    qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, x, y, depth, index, record);
    return instance;
}

// The source's value, made 0 on the source when it has none.
Value ImmediateValue(const Value& source)
{
    try {
        Value value = qwl::Get(source, row_value);
        if (RValue_Kind(value.get()) != VALUE_UNDEFINED) return value;
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
    }
    qwl::Set(source, row_value, Value(0.0));
    return Value(0.0);
}

// A struct as opposed to an instance: a record of a macro's data.
bool IsRecord(const Value& source)
{
    const RValue* value = source.get();
    return RValue_Kind(value) == VALUE_OBJECT && value->obj != nullptr &&
           value->obj->m_objectKind == OBJECT_KIND_STRUCT;
}

Value Place(CInstance* self, CInstance* other, const Value& source, double address)
{
    const double occupancy = editor::Number(qwl::Get(source, row_occupancy));
    const bool createsModrm = editor::Truth(qwl::Get(source, row_creates_modrm));
    if (!editor::InMemory(address)) {
        editor::PlaySound(self, other, editor::SOUND_NOTHING_REMOVED);
        return Value(-1.0);
    }
    Value highlighted[] = {editor::ConPanel(row_ram)};
    editor::CallRow(self, other, SCRIPT_HIGHLIGHT_COMPONENT, highlighted, 1);

    for (double i = 0; i < occupancy; ++i) DestroyForced(self, other, address + i);
    for (int32_t j = 0; j < kLookBack && address - j >= 0; ++j) {
        const Value cell = editor::Cell(address - j);
        if (!editor::IsEmpty(cell) && editor::Number(qwl::Get(cell, row_occupancy)) > j)
            DestroyForced(self, other, address - j);
    }

    Value fields[] = {qwl::Get(source, row_instruction_name),
                      qwl::Get(source, row_main_color),
                      qwl::Get(source, row_secondary_color),
                      qwl::Get(source, row_opcode),
                      qwl::Get(source, row_argtypes),
                      qwl::Get(source, row_args),
                      qwl::Get(source, row_purpose),
                      qwl::Get(source, row_instruction_width),
                      qwl::Get(source, row_creates_modrm),
                      Value(address),
                      Value(200.0),
                      Value(200.0),
                      qwl::Get(source, row_longname),
                      qwl::Get(source, row_subtitle),
                      qwl::Get(source, row_occupancy),
                      qwl::Get(source, row_instruction)};
    Value record = NewRecord(self, other, SCRIPT_BLOCK_RECORD, fields, 16);
    const Value block = Create(self, other, OBJ_BLOCK, record);
    editor::SetCell(address, block);

    if (!IsRecord(source) && editor::Number(qwl::Get(source, row_object_index)) == static_cast<double>(OBJ_MACRO_BLOCK))
        qwl::Set(block, row_macrodata, qwl::Get(source, row_macrodata));

    if (editor::SameText(fields[0], STRINGS_BLOCK_SCRIPTS, str_block_scripts::imm)) {
        const Value value = ImmediateValue(source);
        qwl::Set(block, row_decimal_data, value);
        qwl::Set(block, row_subtitle, editor::String(self, other, qwl::Get(block, row_decimal_data)));
        qwl::Set(block, row_value, value);
    } else {
        Value opcode = qwl::Get(source, row_opcode), bits(8.0), read;
        RValue* args[] = {opcode.get(), bits.get()};
        qwl_Script_hex_to_dec(self, other, read.get(), 2, args);
        qwl::Set(block, row_value, read);
    }

    if (createsModrm) {
        const double byteAddress = address + occupancy;
        DestroyForced(self, other, byteAddress);
        Value modrmFields[] = {qwl::Get(source, row_main_color),
                               Value(editor::Number(qwl::Get(source, row_instruction_width)) - 1), Value(byteAddress),
                               block};
        Value modrmRecord = NewRecord(self, other, SCRIPT_MODRM_BLOCK_RECORD, modrmFields, 4);
        editor::SetCell(byteAddress, Create(self, other, OBJ_MOD_RM_BYTE_BLOCK, modrmRecord));
    }

    qwl::Set(editor::CodePane(), row_block_held, Value(editor::kNoInstance));
    editor::PlaySound(self, other, editor::SOUND_PLACED);
    Value changed[] = {Value(address)};
    editor::CallRow(self, other, SCRIPT_UPDATE_BLOCKS_IN_SYSTEM, changed, 1);
    return editor::Cell(address);
}

}  // namespace

RValue* qwl_Script_place_block(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_place_block");
    Value source = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    if (!IsRecord(source)) {
        Value exists;
        qwl::CallBuiltin(self, other, exists.get(), ref_instance_exists, source);
        if (!editor::Truth(exists)) {
            RValue_InitReal(result, -1);
            return result;
        }
    }
    const double address = argc > 1 && args[1] != nullptr ? RValue_AsReal(args[1]) : 0;
    const Value placed = Place(self, other, source, address);
    RValue_CopyConstruct(result, placed.get());
    return result;
}

}  // namespace game
