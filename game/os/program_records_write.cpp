// Writing one record: the block's or label's variables put into the record's
// format by the runtime's `string`, which gives each value its text form.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/os/program_records.h"

namespace game::program_records {

namespace {

using qwl::Value;

// values[0] must be the format text and the rest its fields in order; count includes the format,
// so it may not exceed 19. The pointers only borrow from values for the call.
Value FormatFields(CInstance* self, CInstance* other, Value* values, int32_t count)
{
    RValue* pointers[kModrmBlockFields + 1] = {};
    for (int32_t i = 0; i < count; ++i) pointers[i] = values[i].get();
    Value line;
    Builtin_CallRow(self, other, line.get(), count, &ref_string, pointers);
    return line;
}

}  // namespace

double OpcodeDistance(int32_t cell)
{
    if (cell <= 0) return 0;
    // With cell 10 filled, 9 and 8 empty and 7 filled, distance grows from 1 to 3. The test
    // against 0 comes first, so an empty stretch ends at cell 0 with distance 10, whether or not
    // cell 0 is filled.
    int32_t distance = 1;
    while (cell - distance > 0 && editor::IsEmpty(editor::Cell(cell - distance))) ++distance;
    return distance;
}

Value BlockLine(CInstance* self, CInstance* other, const Value& block, const Value& position, double distance)
{
    // The order is the file format: ReadBlock picks fields by index, so moving a row here makes
    // saved files read wrongly.
    static const OVCVarRow* const kFields[kBlockFields] = {
        &row_instruction_name,  &row_main_color,    &row_secondary_color, &row_opcode,   &row_purpose,
        &row_instruction_width, &row_creates_modrm, &row_ram_position,    &row_longname, &row_subtitle,
        &row_occupancy,         &row_instruction,   &row_value,           &row_is_modrm};
    const bool modrm = editor::Truth(qwl::Get(block, row_is_modrm));
    Value values[kModrmBlockFields + 1];
    values[0] = editor::Text(STRINGS_SAVING_LOADING,
                             modrm ? str_saving_loading::BLOCK_0_1_2_3_2 : str_saving_loading::BLOCK_0_1_2_3);
    // Slot 0 holds the format, so field i lands in values[i + 1].
    for (int32_t i = 0; i < kBlockFields; ++i)
        values[i + 1] = kFields[i] == &row_ram_position ? position : qwl::Get(block, *kFields[i]);
    if (!modrm) return FormatFields(self, other, values, kBlockFields + 1);
    // Fields 14 to 17, in slots 15 to 18; ReadBlock subtracts the distance from ram_position to
    // find the opcode's cell.
    values[kBlockFields + 1] = Value(distance);
    values[kBlockFields + 2] = qwl::Get(block, row_modrm_source);
    values[kBlockFields + 3] = qwl::Get(block, row_modrm_dest);
    values[kBlockFields + 4] = qwl::Get(block, row_mode);
    return FormatFields(self, other, values, kModrmBlockFields + 1);
}

Value LabelLine(CInstance* self, CInstance* other, const Value& label)
{
    Value text = qwl::Get(label, row_text), letters;
    // Dropping other characters also drops colons, so a text such as "a::b" becomes "ab" and
    // cannot split into an extra field.
    qwl::CallBuiltin(self, other, letters.get(), ref_string_lettersdigits, text);
    Value values[] = {editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::LABEL_0_1_2), qwl::Get(label, row_color),
                      letters, qwl::Get(label, row_location)};
    return FormatFields(self, other, values, 4);
}

}  // namespace game::program_records
