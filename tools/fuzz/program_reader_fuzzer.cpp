// Feeds arbitrary text to the program-file reader, line by line as the game
// reads a file. Every record it accepts must name cells inside the grid;
// nothing may read past a line's fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/os/program_records.h"

namespace {

using namespace game::program_records;

void Check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    // The first byte picks a grid size, so that small grids are tried too.
    const int32_t cells = size > 0 ? 1 + bytes[0] * 6 : kGridCells;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const ProgramRecord record = ReadRecord(line, cells);
        if (record.kind == RecordKind::Block) {
            Check(record.block.cell >= 0 && record.block.cell < cells);
            if (record.block.is_modrm)
                Check(record.block.opcode_cell >= -1 && record.block.opcode_cell <= record.block.cell);
        }
        if (record.kind == RecordKind::Malformed) Check(!record.problem.empty());
    }
    return 0;
}
