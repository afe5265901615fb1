// Feeds arbitrary text to load_csv as game code calls it: the text is a
// file in the save area of the running game (tools/fuzz/action_game.h); in
// a step the file is read into a grid, every cell of the grid is read back
// (the first 4096), the grid is written as text and destroyed. A text
// with no table must give -1; a grid must be as wide as the first line's
// fields and as high as the text's lines, with every field in a cell.
// Never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>

#include "tools/fuzz/action_game.h"

namespace {

using qwl::Value;

OVCVarRow s_load{"load_csv", -1};
OVCVarRow s_width{"ds_grid_width", -1};
OVCVarRow s_height{"ds_grid_height", -1};
OVCVarRow s_get{"ds_grid_get", -1};
OVCVarRow s_write{"ds_grid_write", -1};
OVCVarRow s_destroy{"ds_grid_destroy", -1};

double Number(const Value& value) { return RValue_AsReal(value.get()); }

void Step(CInstance* self, CInstance* other)
{
    Value name("input.csv"), grid, width, height, cell, text, done;
    qwl::CallBuiltin(self, other, grid.get(), s_load, name);
    if (Number(grid) < 0) return;
    qwl::CallBuiltin(self, other, width.get(), s_width, grid);
    qwl::CallBuiltin(self, other, height.get(), s_height, grid);
    int32_t read = 0;
    for (double y = 0; y < Number(height) && read < 4096; ++y)
        for (double x = 0; x < Number(width) && read < 4096; ++x, ++read) {
            Value column(x), row(y);
            qwl::CallBuiltin(self, other, cell.get(), s_get, grid, column, row);
        }
    qwl::CallBuiltin(self, other, text.get(), s_write, grid);
    qwl::CallBuiltin(self, other, done.get(), s_destroy, grid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    action_game::StartOnce({&s_load, &s_width, &s_height, &s_get, &s_write, &s_destroy});
    if (size > 1u << 20) return 0;
    action_game::Put("input.csv", bytes, size);
    action_game::RunFrames(1, Step);
    return 0;
}
