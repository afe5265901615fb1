// destroy_block(address, force): removes the block whose head stands at the
// address, with the ModR/M byte (and whatever took its cell) after an opcode
// that takes one, and empties the cell. Without force an empty cell or a
// ModR/M block on its own is refused. Answers 1 when it went through the
// removal, 0 when it refused or met a runtime error, which it absorbs.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"

namespace game {

namespace {

using editor::Value;

// Within the cell array, which an instruction in the last cell of memory
// grows by its ModR/M block's cell.
bool InArray(double address)
{
    const Value grid = qwl::Get(editor::CodePane(), row_blocks_array);
    const double cells = RValue_HoldsArrayRecord(grid.get()) ? RefArray_Length(grid.get()->arr) : 0;
    return address >= 0 && address < cells;
}

bool Remove(CInstance* self, CInstance* other, double address, bool force)
{
    if (!InArray(address)) return false;
    const Value cell = editor::Cell(address);
    if (!force) {
        if (editor::IsEmpty(cell)) return false;
        if (editor::SameText(qwl::Get(cell, row_instruction_name), STRINGS_BLOCK_SCRIPTS, str_block_scripts::r))
            return false;
    }
    if (!editor::IsEmpty(cell)) {
        if (editor::Truth(qwl::Get(cell, row_creates_modrm))) {
            Value args[] = {Value(address + editor::Number(qwl::Get(cell, row_occupancy))), Value(true)};
            editor::CallRow(self, other, SCRIPT_DESTROY_BLOCK, args, 2);
        }
        editor::DestroyInstance(self, other, cell);
        editor::SetCell(address, Value(0.0));
        Value changed[] = {Value(address)};
        editor::CallRow(self, other, SCRIPT_UPDATE_BLOCKS_IN_SYSTEM, changed, 1);
    }
    return true;
}

}  // namespace

RValue* qwl_Script_destroy_block(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_destroy_block");
    const double address = argc > 0 && args[0] != nullptr ? RValue_AsReal(args[0]) : 0;
    const bool force = argc > 1 && args[1] != nullptr && RValue_ToBool(args[1]);
    bool removed = false;
    try {
        removed = Remove(self, other, address, force);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        removed = false;
    }
    RValue_InitReal(result, removed ? 1 : 0);
    return result;
}

}  // namespace game
