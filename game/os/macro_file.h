// The text of a macro file read into plain records, checked before anything
// of the game is touched: the name line, the length line, then one line per
// address ("empty" or a BLOCK record with positions relative to the first
// address). A file that does not read as one is refused whole, with the
// reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::macro {

// Addresses of the memory grid: 0 to kCells - 1.
constexpr int32_t kCells = 1400;

// The variables a BLOCK record carries, converted as a program load converts
// them. The last three belong to the ModR/M form only.
struct BlockFields {
    std::string instructionName, opcode, purpose, longname, subtitle;
    double mainColor = 0, secondaryColor = 0, instructionWidth = 0, ramPosition = 0, occupancy = 0, instruction = 0,
           value = 0;
    bool createsModrm = false, isModrm = false;
    double modrmSource = 0, modrmDest = 0, mode = 0;
};

struct Line {
    enum Kind : int32_t { EMPTY, BLOCK, SKIPPED } kind = SKIPPED;
    BlockFields block;
};

struct File {
    std::string name;
    int32_t length = 0;
    std::vector<Line> lines;  // one per line after the length line
};

// Reads a whole file's text (lines end with CRLF or a bare LF). False, with
// the reason in error, for a file without its two header lines, a length
// that is not a whole number from 0 to kCells - 1, more address lines than
// memory has cells, or a BLOCK line that is malformed.
bool Macro_Read(std::string_view text, File* file, std::string* error);

// One BLOCK line's fields after the tag (the pieces of the line split on
// "::", tag removed). False, with the reason, when a piece is missing or a
// number or boolean does not read as one, or a position lies outside memory.
bool Macro_ReadBlockFields(const std::vector<std::string_view>& pieces, BlockFields* block, std::string* error);

}  // namespace game::macro
