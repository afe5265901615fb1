// The steps of the grid's cell pass that live in files of their own: the
// cell background, a placed block with its continuation marks, and the
// overlays laid over every cell.
#pragma once

#include "game/editor/code_pane_sections.h"

namespace game::pane {

// One shown cell: its place in the window, its address and its square.
struct GridCell {
    double i = 0, address = 0, x = 0, y = 0, size = 0;
    bool hovered = false;
};

// The last addresses of the memory sections.
struct MemoryMap {
    double text = 399, data = 499, bss = 599, stack = 999, display = 1399;
};
MemoryMap Grid_MemoryMap();

// The continuation state of the pass: the counters start at 0 every pass,
// the colours carry over from frame to frame (the pane's own variables).
struct Continuation {
    double widthFill = 0, widthFillColour = 0;
    double occupancyFill = 0, occupancyFillColour = 0, occupancyOutlineColour = 0;
    double currentOccupancy = 0;
};

void GridCells_Background(const GridCell& cell, const MemoryMap& map, const Colours& colours);
// A block's first cell: its face, then its counters replace the last ones.
void GridCells_Block(PaneFrame& f, const GridCell& cell, const Value& block, Continuation& c);
// A cell that is no block's first cell: the marks of the last block met.
void GridCells_Marks(PaneFrame& f, const GridCell& cell, Continuation& c);

// The outline, register tags, address label and the press to inspect.
void GridOverlays_Cell(PaneFrame& f, const GridCell& cell, const MemoryMap& map);

}  // namespace game::pane
