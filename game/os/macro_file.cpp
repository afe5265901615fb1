#include "game/os/macro_file.h"

#include <cmath>

#include "runner/core/value/conversions.h"

namespace game::macro {

namespace {

namespace records = program_records;

// The position of a macro's record (field 7 after the tag) and the
// distance of its ModR/M record (field 14).
constexpr size_t kPositionPiece = 8;
constexpr size_t kDistancePiece = 15;

std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool Whole(double number, double low, double high)
{
    return std::isfinite(number) && number == std::floor(number) && number >= low && number <= high;
}

// A BLOCK line as a program record. A macro's record stands in no cell of
// the grid: its position counts from the macro's first address and is
// whatever number the file holds (a fractional first address leaves
// positions below 0); the expansion judges where each block lands. Its
// distance was counted on the whole grid, from the block's cell there, and
// is not read back. Both stand as 0 for the reading, and the position is
// read on its own.
records::ProgramRecord ReadBlock(std::string_view line)
{
    std::vector<std::string_view> pieces = records::SplitFields(line);
    if (pieces.size() <= kPositionPiece) return records::ReadRecord(line, kCells);
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += "::";
        text += i == kPositionPiece || i == kDistancePiece ? std::string_view("0") : pieces[i];
    }
    records::ProgramRecord record = records::ReadRecord(text, kCells);
    if (record.kind != records::RecordKind::Block) return record;
    const std::string position(pieces[kPositionPiece]);
    if (!String_ToReal(position.c_str(), &record.block.ram_position)) {
        record.kind = records::RecordKind::Malformed;
        record.problem = "ram_position is not a number";
        return record;
    }
    record.block.position_text = position;
    return record;
}

}  // namespace

bool Macro_Read(std::string_view text, File* file, std::string* error)
{
    *file = File();
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    if (lines.size() < 2) {
        *error = "its name or length line is missing";
        return false;
    }
    file->name = WithoutLineEnd(lines[0]);
    double length = 0;
    const std::string lengthText(WithoutLineEnd(lines[1]));
    // The length stands as written, a negative or fractional one too (the
    // Macro-Maker writes those); one that is no number, or larger than
    // memory, would make no macro data.
    if (!String_ToReal(lengthText.c_str(), &length) || std::isnan(length)) {
        *error = "its length is not a number";
        return false;
    }
    if (length >= kCells) {
        *error = "its length is larger than memory";
        return false;
    }
    file->length = length;
    file->lines.reserve(lines.size() - 2);
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = WithoutLineEnd(lines[i]);
        Line read;
        if (line == "empty") {
            read.kind = Line::EMPTY;
        } else if (records::SplitFields(line).front() != "BLOCK") {
            // Nothing else is part of a macro: the line fills no element.
        } else if (records::ProgramRecord record = ReadBlock(line); record.kind == records::RecordKind::Malformed) {
            *error = "line " + std::to_string(i + 1) + ": " + record.problem;
            return false;
        } else {
            // Sizes count cells too: a block never covers more than memory.
            if (!Whole(record.block.occupancy, 0, kCells) || !Whole(record.block.instruction_width, 0, kCells)) {
                *error = "line " + std::to_string(i + 1) + ": a block is larger than memory";
                return false;
            }
            read.kind = Line::BLOCK;
            read.block = std::move(record.block);
        }
        file->lines.push_back(std::move(read));
    }
    return true;
}

}  // namespace game::macro
