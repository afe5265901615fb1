// The grid's cells: a background in the colour of the address's memory
// section, a placed block's face in its first cell (name and subtitle scaled
// to the cell), and the cells after it marked: the further cells the block
// occupies filled with its main colour, the further bytes its instruction
// expects outlined.
#include "game/editor/pane_draw.h"
#include "game/editor/ram_grid.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"

namespace game::pane {

namespace {

constexpr double kDisplayBufferColour = 0x404040;

// Names of up to three characters get 1.5, four get 1.2 and longer ones 1.0; GridCells_Block
// multiplies this by the cell's own scale.
double NameScale(int32_t characters)
{
    if (characters < 4) return 1.5;
    return characters == 4 ? 1.2 : 1.0;
}

double SubtitleScale(int32_t characters)
{
    if (characters < 4) return 1;
    return characters <= 5 ? 0.8 : 0.6;
}

}  // namespace

void GridCells_Background(const GridCell& cell, const MemoryMap& map, const Colours& colours)
{
    double colour = kDisplayBufferColour;
    // The bounds are inclusive and the first match wins, so they must ascend from text to stack.
    // An address above the stack bound keeps kDisplayBufferColour.
    if (cell.address <= map.text)
        colour = colours.dark3;
    else if (cell.address <= map.data)
        colour = colours.dark;
    else if (cell.address <= map.bss)
        colour = colours.dark2;
    else if (cell.address <= map.stack)
        colour = colours.light;
    editor::SetColour(colour);
    InsetFill(cell.x, cell.y, cell.size, 16);
}

void GridCells_Block(PaneFrame& f, const GridCell& cell, const Value& block, Continuation& c)
{
    // Text offsets are laid out for a cell of 200: at size 100, k is 0.5 and the name starts 14
    // right and 32 down.
    const double k = cell.size / 200;
    const double secondary = Field(block, row_secondary_color);
    const double main = Field(block, row_main_color);
    editor::SetColour(secondary);
    InsetFill(cell.x, cell.y, cell.size, 8);
    editor::SetColour(main);
    InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, 8, 8);

    editor::SetColour(0);
    SetFont(FNT_BLOCKS);
    const Value name = qwl::Get(block, row_instruction_name);
    const Value subtitle = qwl::Get(block, row_subtitle);
    const double nameScale = NameScale(Characters(name)) * k;
    const double subtitleScale = SubtitleScale(Characters(subtitle)) * k;
    TextTransformed(f.self, f.other, cell.x + 28 * k, cell.y + 64 * k, name, nameScale, nameScale, 0);
    TextTransformed(f.self, f.other, cell.x + 28 * k, cell.y + 126 * k, subtitle, subtitleScale, subtitleScale, 0);
    SetFont(FNT_TEXT);

    // The block's own cell is not counted: width 5 and occupancy 1 give 4 and 0, so the next four
    // GridCells_Marks calls outline without filling.
    c.widthFill = Field(block, row_instruction_width) - 1;
    // Order matters: this saves the earlier width colour before the next line replaces it, and
    // that line reads the previous block's leftover occupancyFill before it is reset below.
    c.occupancyOutlineColour = c.widthFillColour;
    c.widthFillColour = c.occupancyFill == 0 ? secondary : c.occupancyOutlineColour;
    const double occupancy = Field(block, row_occupancy);
    c.occupancyFill = occupancy - 1;
    c.occupancyFillColour = main;
    c.currentOccupancy = occupancy - 1;
}

void GridCells_Marks(PaneFrame& f, const GridCell& cell, Continuation& c)
{
    if (c.widthFill > 0) {
        c.widthFill -= 1;
        editor::SetColour(c.widthFillColour);
        InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, 8, 10);
    }
    // Drawn after the width outline with the same outline arguments, so the occupied look ends on
    // top while both counts are above 0.
    if (c.occupancyFill > 0) {
        c.occupancyFill -= 1;
        editor::SetColour(c.occupancyFillColour);
        InsetFill(cell.x, cell.y, cell.size, 16);
        editor::SetColour(c.occupancyOutlineColour);
        InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, 8, 10);
    }
}

}  // namespace game::pane
