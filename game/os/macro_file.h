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

#include "game/os/program_records.h"

namespace game::macro {

// Addresses of the memory grid: 0 to kCells - 1.
constexpr int32_t kCells = 1400;

struct Line {
    enum Kind : int32_t { EMPTY, BLOCK, SKIPPED } kind = SKIPPED;
    program_records::BlockRecord block;  // ram_position relative to the first address
};

struct File {
    std::string name;
    double length = 0;  // as the length line reads: below kCells, maybe negative or fractional
    std::vector<Line> lines;  // one per line after the length line
};

// Reads a whole file's text (lines end with CRLF or a bare LF), every line
// to the end. False, with the reason in error, for a file without its two
// header lines, a length that is no number or not below kCells, or a BLOCK
// line that is malformed as a program record or names more cells than
// memory has.
bool Macro_Read(std::string_view text, File* file, std::string* error);

}  // namespace game::macro
