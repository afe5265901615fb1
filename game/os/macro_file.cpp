#include "game/os/macro_file.h"

#include <cmath>

#include "runner/core/value/conversions.h"

namespace game::macro {

namespace {

// Plain fields, then the three of the ModR/M form after the distance.
constexpr size_t kPlainPieces = 14;
constexpr size_t kModrmPieces = 18;

std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

std::vector<std::string_view> Split(std::string_view line)
{
    std::vector<std::string_view> pieces;
    for (size_t at = line.find("::"); at != std::string_view::npos; at = line.find("::")) {
        pieces.push_back(line.substr(0, at));
        line.remove_prefix(at + 2);
    }
    pieces.push_back(line);
    return pieces;
}

bool Number(std::string_view piece, double* number)
{
    const std::string text(piece);
    return String_ToReal(text.c_str(), number);
}

bool Whole(double number, double low, double high)
{
    return std::isfinite(number) && number == std::floor(number) && number >= low && number <= high;
}

}  // namespace

bool Macro_ReadBlockFields(const std::vector<std::string_view>& pieces, BlockFields* block, std::string* error)
{
    if (pieces.size() < kPlainPieces) {
        *error = "a BLOCK record has too few fields";
        return false;
    }
    const std::string modrm(pieces[13]);
    if (!String_ParseBool(modrm.c_str(), &block->isModrm)) {
        *error = "field 13 of a BLOCK record is not a boolean";
        return false;
    }
    if (block->isModrm && pieces.size() < kModrmPieces) {
        *error = "a ModR/M BLOCK record has too few fields";
        return false;
    }
    const std::string createsModrm(pieces[6]);
    struct NumberField {
        size_t piece;
        double* target;
    };
    const NumberField numbers[] = {{1, &block->mainColor},   {2, &block->secondaryColor}, {5, &block->instructionWidth},
                                   {7, &block->ramPosition}, {10, &block->occupancy},     {11, &block->instruction},
                                   {12, &block->value}};
    for (const NumberField& field : numbers) {
        if (!Number(pieces[field.piece], field.target)) {
            *error = "field " + std::to_string(field.piece) + " of a BLOCK record is not a number";
            return false;
        }
    }
    if (!String_ParseBool(createsModrm.c_str(), &block->createsModrm)) {
        *error = "field 6 of a BLOCK record is not a boolean";
        return false;
    }
    if (block->isModrm) {
        const NumberField modrmNumbers[] = {{15, &block->modrmSource}, {16, &block->modrmDest}, {17, &block->mode}};
        for (const NumberField& field : modrmNumbers) {
            if (!Number(pieces[field.piece], field.target)) {
                *error = "field " + std::to_string(field.piece) + " of a BLOCK record is not a number";
                return false;
            }
        }
    }
    // Positions and sizes name cells: whole numbers inside memory.
    if (!Whole(block->ramPosition, 0, kCells - 1) || !Whole(block->occupancy, 0, kCells) ||
        !Whole(block->instructionWidth, 0, kCells)) {
        *error = "a BLOCK record's position or size lies outside memory";
        return false;
    }
    block->instructionName = pieces[0];
    block->opcode = pieces[3];
    block->purpose = pieces[4];
    block->longname = pieces[8];
    block->subtitle = pieces[9];
    return true;
}

bool Macro_Read(std::string_view text, File* file, std::string* error)
{
    *file = File();
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
        if (lines.size() > static_cast<size_t>(kCells) + 2) {
            *error = "it has more address lines than memory has cells";
            return false;
        }
    }
    if (lines.size() < 2) {
        *error = "its name or length line is missing";
        return false;
    }
    file->name = WithoutLineEnd(lines[0]);
    double length = 0;
    if (!Number(WithoutLineEnd(lines[1]), &length) || !Whole(length, 0, kCells - 1)) {
        *error = "its length is not a whole number from 0 to 1399";
        return false;
    }
    file->length = static_cast<int32_t>(length);
    file->lines.reserve(lines.size() - 2);
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = WithoutLineEnd(lines[i]);
        Line read;
        if (line == "empty") {
            read.kind = Line::EMPTY;
        } else {
            std::vector<std::string_view> pieces = Split(line);
            if (pieces.front() == "BLOCK") {
                pieces.erase(pieces.begin());
                if (!Macro_ReadBlockFields(pieces, &read.block, error)) {
                    *error = "line " + std::to_string(i + 1) + ": " + *error;
                    return false;
                }
                read.kind = Line::BLOCK;
            }
        }
        file->lines.push_back(std::move(read));
    }
    return true;
}

}  // namespace game::macro
