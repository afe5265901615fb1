// Feeds arbitrary text to the game's macro-file reader: it must accept or
// refuse every text without a crash, and what it accepts must stay inside
// memory (a whole length within 0..1399, no more address lines than cells,
// every block position a cell).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/os/macro_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    using namespace game::macro;
    File file;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (!Macro_Read(text, &file, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (file.length < 0 || file.length >= kCells || file.lines.size() > static_cast<size_t>(kCells)) std::abort();
    for (const Line& line : file.lines) {
        if (line.kind != Line::BLOCK) continue;
        if (!(line.block.ram_position >= 0 && line.block.ram_position < kCells)) std::abort();
        if (!(line.block.occupancy >= 0 && line.block.occupancy <= kCells)) std::abort();
    }
    return 0;
}
