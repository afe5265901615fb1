// Beside the grid, a band for each memory section the shown window reaches,
// along the rows of that section, with the section's name upright in white.
#include <algorithm>
#include <cmath>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/editor/ram_grid.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"

namespace game::pane {

// Draws top to bottom, with addresses turned into heights by their share of the shown cells. With
// first 100 and 200 cells shown, a section from 150 to 250 runs from y 1081 to 2131.
void RamGrid_SectionBands(PaneFrame& f, const GridGeometry& g)
{
    const Colours& c = f.colours;
    const MemoryMap map = Grid_MemoryMap();
    const double first = Own(f.self, row_first_address);
    const double shown = Own(f.self, row_cellcount);
    struct Band {
        bool drawn;
        double lower, upper, colour;
        bool fromTop;
        int32_t label;
    };
    // The tests are strict, so a section that starts just past the last shown cell, or whose end
    // is the first shown address, gets no band.
    const Band bands[] = {
        {first < map.text, 0, map.text, c.dark3, true, str_blocks_frame::text},
        {first + shown > map.text && first < map.data, map.text, map.data, c.dark, false, str_blocks_frame::data},
        {first + shown > map.data && first < map.bss, map.data, map.bss, c.dark2, false, str_blocks_frame::bss},
        {first + shown > map.bss && first < map.stack, map.bss, map.stack, c.light, false, str_blocks_frame::Stack},
        {first + shown > map.stack && first < map.display, map.stack, map.display, 0, false,
         str_blocks_frame::Display_Buffer},
    };
    const double x = f.frameX + std::floor(0.072 * f.gridWidth) + g.cellSize * g.columns;
    for (const Band& band : bands) {
        if (!band.drawn) continue;
        SetFont(FNT_TEXT);
        editor::SetColour(band.colour);
        // The clamp cuts a band to the window. Its floor of 0.01 puts a section that began earlier
        // at y 577; the first row, with fromTop, starts at 556 instead.
        const double f1 = std::clamp((band.lower - first) / shown, 0.01, 1.0);
        const double f2 = std::clamp((band.upper - first) / shown, 0.01, 1.0);
        const double y1 = band.fromTop ? 556 : 556 + 2100 * f1;
        const double y2 = 556 + 2100 * f2;
        editor::LineWidth(f.self, f.other, x, y1, x, y2, 12);
        editor::SetColour(0xFFFFFF);
        // Centred on the clipped band, so the name stays in view while its section is partly
        // scrolled away.
        TextTransformed(f.self, f.other, x, (y1 + y2) / 2, editor::Text(STRINGS_BLOCKS_FRAME, band.label), 1, 1, 90);
    }
}

}  // namespace game::pane
