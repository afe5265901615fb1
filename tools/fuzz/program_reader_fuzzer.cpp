// Feeds arbitrary text to the program-file reader, line by line as the game
// reads a file: every record it accepts must name cells inside the grid;
// nothing may read past a line's fields. Then the text is a program file
// in the save area of the running game (tools/fuzz/corvellan_game.h) and
// load_program builds the grid from it, as the file browser's load does,
// and a frame runs on the blocks and labels it made: a file the load
// refuses leaves the grid as it was, one it takes gives blocks in cells of
// the grid. Never a crash, a hang or a bad access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/os/program_records.h"
#include "tools/fuzz/corvellan_game.h"

namespace {

using namespace game::program_records;

void Check(bool holds)
{
    if (!holds) std::abort();
}

void ReadLines(std::string_view text, int32_t cells)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const ProgramRecord record = ReadRecord(line, cells);
        if (record.kind == RecordKind::Block) {
            Check(record.block.cell >= 0 && record.block.cell < cells);
            // The opcode block lies at the position minus the distance, in
            // the grid; the cell is the field's leading integer, which may
            // read less of the text than the position does ("2E1").
            if (record.block.is_modrm) Check(record.block.opcode_cell >= -1 && record.block.opcode_cell < cells);
        }
        if (record.kind == RecordKind::Malformed) Check(!record.problem.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    corvellan_game::StartOnce();
    if (size > 1u << 16) return 0;
    // The first byte picks a grid size, so that small grids are tried too.
    ReadLines(std::string_view(reinterpret_cast<const char*>(bytes), size), size > 0 ? 1 + bytes[0] * 6 : kGridCells);
    corvellan_game::Put("myprograms/fuzz.cvlp", bytes, size);
    corvellan_game::LoadProgram("fuzz.cvlp");
    fuzz_support::RunMainLoopFrames(1);
    corvellan_game::EndRun();
    return 0;
}
