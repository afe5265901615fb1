// The sections of the code pane's Draw GUI event, each in a file of its own,
// and what they hand each other within one run of the event. The event calls
// them in this order: the cell pass of the grid with its drawing, presses
// and overlays, the jump arrows and the grid scrollbar, the section bands
// (these three in the "Grid" shape only), the palette list, the toolbox, the
// information box, the palette scrollbar and wheel, the inspection panel,
// the display toggles, the thumb drags and the grid wheel, the carried
// ghosts and the bin, the end of the drags, and the presses on the tools and
// toggles; then, on any tab, the edge press and the clearing of the
// inspection.
#pragma once

#include <cstdint>

#include "runner/compiled_code/compiled_code.h"

namespace game::pane {

using qwl::Value;

// The controller's interface colours, read once an event.
struct Colours {
    double light, dark, dark2, dark3, dark4;
};

// Hover flags computed while the tools and toggles are drawn and used by the
// presses at the end of the same event.
struct Hovers {
    bool imm8 = false, imm16 = false, imm32 = false, label = false, createMacro = false, importMacro = false;
    bool showRegisters = false, showJumps = false;
};

// The event's locals: the mouse read at its start, the pane's edges, and
// the hover flags of its presses.
struct PaneFrame {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    Colours colours{};
    double mx = 0, my = 0;
    double frameX = 0, frameWidth = 0, delimiterX = 0, gridWidth = 0;
    bool leftPressed = false;
    bool overEdge = false, overCodeTab = false;
    Hovers hovers;
};

// The shape of the grid for a grid area of that width.
struct GridGeometry {
    double columns = 1, cellSize = 100, rows = 0, cellcount = 0;
};
GridGeometry Grid_Geometry(double gridWidth);
// The top-left corner of the i-th shown cell.
double Grid_CellX(const PaneFrame& f, const GridGeometry& g, double i);
double Grid_CellY(const GridGeometry& g, double i);

// The grid's scroll rules: F, the first address shown for a scroll position
// over memory of `length` cells, and G, the scroll position of a thumb held
// at y.
double Scroll_FirstAddress(double progress, double length, double cellcount, double columns);
double Scroll_ThumbProgress(double my);

// The card alpha of the palette list for a card whose top is at y.
double Palette_CardAlpha(double y, bool hovered);

// Whether the mouse is over the round close button of the open information
// box; false while the box is closed.
bool InfoBox_OverClose(PaneFrame& f);

// The sections, in the order the event calls them.
GridGeometry RamGrid_CellPass(PaneFrame& f);
void RamGrid_JumpArrowsAndScrollbar(PaneFrame& f, const GridGeometry& g);
void RamGrid_SectionBands(PaneFrame& f, const GridGeometry& g);
void Palette_List(PaneFrame& f);
void Toolbox_Draw(PaneFrame& f);
void InfoBox_Draw(PaneFrame& f);
void Scroll_PaletteBar(PaneFrame& f);
void Inspection_Draw(PaneFrame& f);
void Toggles_Draw(PaneFrame& f);
void Scroll_DragsAndGridWheel(PaneFrame& f);
void Toolbox_Carried(PaneFrame& f);
void Scroll_EndAndWalk(PaneFrame& f);
void Toolbox_Presses(PaneFrame& f);
void Pane_ClosingPresses(PaneFrame& f);

}  // namespace game::pane
