// expand_macro(block): a macro block lays its recorded blocks out in RAM from
// its own address on, entry offsets counting from there. A recorded ModR/M
// block is not placed: its opcode's placement made one in that cell, and the
// recorded fields are restored on it. A macro with a block whose head would
// stand outside memory, or whose first recorded block is a ModR/M block, is
// refused whole: the program stops with the reason in the System pane's log.
// A block's own cells may run past the end, as placing allows. The script
// guards nothing: a run-time error on the way goes to its caller.
#include <string>
#include <vector>

#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/array/array_access.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace cpu;

bool Truth(const Value& value) { return RValue_ToBool(value.get()); }

// "empty" (nothing recorded there) or 0 (not filled by the macro file).
bool Blank(const Value& entry) { return KeyIs(entry, str_live_system::empty) || IsZero(entry); }

// Why the macro cannot be laid out at its address, or nullptr. An entry
// that is no block is left to the expansion, which fails on it there.
const char* Refusal(const std::vector<Value>& entries, double at)
{
    const double last = FieldNumber(ObjectTarget(OBJ_V_OPERATING_SYSTEM), row_end_of_displaybuffer);
    bool first = true;
    for (const Value& entry : entries) {
        if (Blank(entry) || !IsHolder(entry)) continue;
        const bool modrm = Truth(Field(entry, row_is_modrm));
        if (first && modrm) return "Macro refused: it starts with a ModR/M block.";
        first = false;
        // A ModR/M record is not placed: its cell is the one its opcode's
        // placement filled, after the last cell too.
        const double cell = at + FieldNumber(entry, row_ram_position);
        if (!modrm && !(cell >= 0 && cell <= last)) return "Macro refused: it does not fit in memory.";
    }
    return nullptr;
}

// m.update_mode() with the ModR/M block as self.
void UpdateMode(CInstance* self, CInstance* other, const Value& modrm)
{
    qwl::WithLoop with(self, other, *modrm.get());
    if (with.Runs()) do {
            Value method(*qwl::Member(self, row_update_mode));
            qwl::CallMethod(self, other, *method.get());
        } while (with.Next());
}

void Expand(CInstance* self, CInstance* other, const std::vector<Value>& entries, double at)
{
    Value last;
    for (const Value& entry : entries) {
        Value line = LiveText(str_live_system::MACRODATA), shown = Text(self, other, entry);
        const std::string text =
            std::string(RValue_GetStringOrEmpty(line.get())) + RValue_GetStringOrEmpty(shown.get());
        Debug(self, other, Value(text.c_str()));
        if (Blank(entry)) {
            Debug(self, other, LiveText(str_live_system::Expanded_a_macro_that_has));
            Debug(self, other, shown);
            continue;
        }
        const double cell = at + FieldNumber(entry, row_ram_position);
        if (Truth(Field(entry, row_is_modrm))) {
            const Value modrm = BlockAt(cell);
            // An opcode that took no ModR/M byte left none to restore.
            if (IsHolder(modrm) && Truth(Field(modrm, row_is_modrm))) {
                SetField(modrm, row_modrm_source, Field(entry, row_modrm_source));
                SetField(modrm, row_modrm_dest, Field(entry, row_modrm_dest));
                SetField(modrm, row_mode, Field(entry, row_mode));
                UpdateMode(self, other, modrm);
            }
        } else {
            Value source(entry), address(cell);
            RValue* args[] = {source.get(), address.get()};
            last = Value();
            ScriptRow_Routine(SCRIPT_PLACE_BLOCK)(self, other, last.get(), 2, args);
        }
        if (IsHolder(last)) SetField(last, row_show_imm_editor, Value(false));
    }
}

}  // namespace

RValue* qwl_Script_expand_macro(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_expand_macro");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    const double at = FieldNumber(block, row_ram_position);
    // A copy: placing the first block removes the macro block.
    Value data = Field(block, row_macrodata);
    std::vector<Value> entries;
    if (RValue_HoldsArrayRecord(data.get())) {
        const int32_t count = RefArray_Length(data->arr);
        entries.reserve(count);
        for (int32_t i = 0; i < count; ++i) entries.emplace_back(*RefArray_Element(data->arr, i));
    }
    if (const char* refusal = Refusal(entries, at)) {
        SetField(ObjectTarget(OBJ_CON), row_running, Value(false));
        SetField(ObjectTarget(OBJ_PROGRAM_FRAME), row_errorlog_string, Value(refusal));
        return result;
    }
    Expand(self, other, entries, at);
    return result;
}

}  // namespace game
