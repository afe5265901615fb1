// Reading one record of a program file, and the check of file names the
// player types. Numbers and flags are read as the runtime reads text: the
// leading number counts and what follows it (the line end of the last
// field) is ignored.
#include "game/os/program_records.h"

#include <cmath>

#include "runner/core/value/conversions.h"

namespace game::program_records {

namespace {

constexpr std::string_view kSeparator = "::";

std::string_view WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

bool ReadNumber(std::string_view piece, double* out)
{
    const std::string text(piece);
    return String_ToReal(text.c_str(), out);
}

bool ReadFlag(std::string_view piece, bool* out)
{
    const std::string text(WithoutLineEnd(piece));
    return String_ParseBool(text.c_str(), out);
}

bool ReadInteger(std::string_view piece, int32_t* out)
{
    const std::string text(piece);
    return String_ToInt32(text.c_str(), out);
}

ProgramRecord Malformed(std::string problem)
{
    ProgramRecord record;
    record.kind = RecordKind::Malformed;
    record.problem = std::move(problem);
    return record;
}

// Reads the numbered numeric fields into their places; the name of the
// first that is no number, else null.
struct NumberField {
    int32_t index;
    double* out;
    const char* name;
};
template <size_t N>
const char* ReadNumbers(const std::vector<std::string_view>& fields, const NumberField (&wanted)[N])
{
    for (const NumberField& field : wanted)
        if (!ReadNumber(fields[static_cast<size_t>(field.index)], field.out)) return field.name;
    return nullptr;
}

bool InGrid(double position, int32_t cells) { return position >= 0 && position < cells; }

ProgramRecord ReadBlock(const std::vector<std::string_view>& fields, int32_t cells)
{
    if (fields.size() < kBlockFields) return Malformed("a block record needs 14 fields");
    ProgramRecord record;
    record.kind = RecordKind::Block;
    BlockRecord& block = record.block;
    if (!ReadFlag(fields[13], &block.is_modrm)) return Malformed("is_modrm is not a flag");
    if (block.is_modrm && fields.size() < kModrmBlockFields)
        return Malformed("a ModR/M byte block record needs 18 fields");

    block.instruction_name = fields[0];
    block.opcode = fields[3];
    block.purpose = fields[4];
    block.longname = fields[8];
    block.subtitle = fields[9];
    block.position_text = fields[7];
    const NumberField numbers[] = {
        {1, &block.main_color, "main_color"},
        {2, &block.secondary_color, "secondary_color"},
        {5, &block.instruction_width, "instruction_width"},
        {7, &block.ram_position, "ram_position"},
        {10, &block.occupancy, "occupancy"},
        {11, &block.instruction, "instruction"},
        {12, &block.value, "value"},
    };
    if (const char* name = ReadNumbers(fields, numbers)) return Malformed(std::string(name) + " is not a number");
    if (!ReadFlag(fields[6], &block.creates_modrm)) return Malformed("creates_modrm is not a flag");
    if (!ReadInteger(fields[7], &block.cell) || block.cell < 0 || block.cell >= cells ||
        !InGrid(block.ram_position, cells))
        return Malformed("the cell is outside the grid");
    if (!block.is_modrm) return record;

    double distance = 0;
    const NumberField modrm[] = {{14, &distance, "the distance"},
                                 {15, &block.modrm_source, "modrm_source"},
                                 {16, &block.modrm_dest, "modrm_dest"},
                                 {17, &block.mode, "mode"}};
    if (const char* name = ReadNumbers(fields, modrm)) return Malformed(std::string(name) + " is not a number");
    block.mode_text = fields[17];
    // The opcode block lies at or below the ModR/M byte, within the grid.
    const double below = block.ram_position - distance;
    if (!(below >= 0 && below <= block.ram_position)) return Malformed("the distance leads outside the grid");
    const auto opcodeCell = static_cast<int32_t>(std::trunc(below));
    block.opcode_cell = opcodeCell == block.cell ? -1 : opcodeCell;
    return record;
}

ProgramRecord ReadLabel(const std::vector<std::string_view>& fields)
{
    if (fields.size() < kLabelFields) return Malformed("a label record needs 3 fields");
    // Kept as texts; the label reads them as numbers every frame, so a text
    // that holds none would fail there. Any number stands: a label marks
    // whatever address it names and is drawn wherever that falls.
    double colour = 0, location = 0;
    if (!ReadNumber(fields[0], &colour)) return Malformed("the label colour is not a number");
    if (!ReadNumber(fields[2], &location)) return Malformed("the label location is not a number");
    ProgramRecord record;
    record.kind = RecordKind::Label;
    record.label = {std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
    return record;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t at = line.find(kSeparator); at != std::string_view::npos; at = line.find(kSeparator, start)) {
        pieces.push_back(line.substr(start, at - start));
        start = at + kSeparator.size();
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

ProgramRecord ReadRecord(std::string_view line, int32_t cells)
{
    std::vector<std::string_view> fields = SplitFields(line);
    // A tag alone on its line keeps the line end.
    const std::string_view tag = WithoutLineEnd(fields.front());
    fields.erase(fields.begin());
    if (tag == "BLOCK") return ReadBlock(fields, cells);
    if (tag == "LABEL") return ReadLabel(fields);
    return ProgramRecord();
}

bool NameAcceptable(std::string_view name)
{
    if (name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace game::program_records
