// The records of program files (and of the blocks of macro files): one BLOCK
// or LABEL record a line, its fields separated by "::", every line ending in
// CR LF. A plain block has 14 fields after the tag, a ModR/M byte block 18
// (the 14th, is_modrm, tells them apart); a label has 3.
//
// Reading is a pure function over the text of one line, so it can be tested
// and fuzzed without the game: a record that lacks fields, has a number or
// flag that does not read as one, or names a cell outside the grid comes
// back as malformed with the reason, and never makes anyone index past the
// fields of the line or outside the grid. Writing goes through the runtime's
// text form of each value (whole numbers without a point, two decimals
// otherwise, "1"/"0" for flags), so it needs the game's values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/compiled_code/compiled_code.h"

namespace game::program_records {

// One cell of the grid per byte address.
constexpr int32_t kGridCells = 1400;
constexpr int32_t kBlockFields = 14;
constexpr int32_t kModrmBlockFields = 18;
constexpr int32_t kLabelFields = 3;

enum class RecordKind {
    Other,  // an empty line or an unknown tag: skipped without a word
    Block,  // a plain block, or a ModR/M byte block when block.is_modrm
    Label,
    Malformed,  // a BLOCK or LABEL line that cannot be used: see problem
};

struct BlockRecord {
    std::string instruction_name, opcode, purpose, longname, subtitle;
    double main_color = 0, secondary_color = 0, instruction_width = 0, ram_position = 0, occupancy = 0, instruction = 0,
           value = 0;
    bool creates_modrm = false, is_modrm = false;
    int32_t cell = 0;  // the integer of field 7: the grid cell the block goes to
    // A ModR/M byte block's: the cell of its opcode block (cell - distance;
    // -1 when the distance is 0, which names no block) and its three fields.
    int32_t opcode_cell = -1;
    double modrm_source = 0, modrm_dest = 0, mode = 0;
    // Fields 7 and 17 as they stand in the line, for the load's log.
    std::string position_text, mode_text;
};

// A label's fields stay texts, the last with the line end read with it.
struct LabelRecord {
    std::string color, text, location;
};

struct ProgramRecord {
    RecordKind kind = RecordKind::Other;
    BlockRecord block;
    LabelRecord label;
    std::string problem;  // why a malformed record cannot be used
};

// The pieces of a line split on "::", empty ones kept; the first is the tag.
std::vector<std::string_view> SplitFields(std::string_view line);

// One line of a program file, with or without its line end. A cell is
// valid within 0 to cells - 1.
ProgramRecord ReadRecord(std::string_view line, int32_t cells = kGridCells);

// Whether a name the player typed keeps its file in the save area's folder:
// without "/", "\", ".." or control characters. Anything else stands as
// typed, the empty name too (the file ".cvlp" or ".cvlm").
bool NameAcceptable(std::string_view name);

// The cells from a ModR/M byte block at `cell` of the grid down to the
// nearest filled cell below it, its opcode block's. The search ends at cell
// 0; at cell 0 itself nothing lies below and the distance is 0.
double OpcodeDistance(int32_t cell);

// The BLOCK line of a block, without its line end, with `position` as field
// 7; a ModR/M byte block gets the 18-field form with `distance` (the cells
// down to its opcode block) as field 14. Runtime errors of reading the
// block's variables pass to the caller.
qwl::Value BlockLine(CInstance* self, CInstance* other, const qwl::Value& block, const qwl::Value& position,
                     double distance);

// The LABEL line of a label, without its line end: its colour, its text with
// only ASCII letters and digits kept, and its location.
qwl::Value LabelLine(CInstance* self, CInstance* other, const qwl::Value& label);

}  // namespace game::program_records
