// What lies over every grid cell: its outline (white while inspected, dark
// while hovered, darker in the text section), the tags of the registers
// that hold its address while "Show [reg]" is on (one tag, up to four
// upright names, then "+More"), its address, and the left press that
// selects it for inspection when nothing is carried.
#include "game/editor/pane_draw.h"
#include "game/editor/ram_grid.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "runner/core/value/value_compare_ops.h"

namespace game::pane {

namespace {

constexpr double kWhite = 0xFFFFFF;
constexpr int32_t kShownNames = 4;

// The tag's body runs upward from just inside the cell: with y at 1000 and size 200 it spans 1016
// to 860, over whatever lies above.
void Tag(PaneFrame& f, const GridCell& cell)
{
    editor::SetColour(f.colours.light);
    editor::RectangleOutline(f.self, f.other, cell.x, cell.y + 16, cell.x + cell.size, cell.y + cell.size - 16, 8);
    editor::Rectangle(cell.x, cell.y + 16, cell.x + cell.size, cell.y - 0.7 * cell.size, false);
    editor::SetColour(f.colours.dark);
    editor::RectangleOutline(f.self, f.other, cell.x, cell.y + 16, cell.x + cell.size, cell.y - 0.7 * cell.size, 8);
}

void RegisterTags(PaneFrame& f, const GridCell& cell)
{
    SetFont(FNT_TITLES);
    const Value address(cell.address);
    const Value registers = qwl::Target(static_cast<double>(OBJ_EXTENDED_REGISTER));
    int32_t count = 0;
    // The loop moves these copies from register to register, while f.self and f.other stay the
    // pane's own for the drawing calls.
    CInstance* scope = f.self;
    CInstance* scopeOther = f.other;
    qwl::WithLoop with(scope, scopeOther, *registers.get());
    // The do-while body runs before its first test, so a loop without instances has to leave here.
    if (!with.Runs()) return;
    do {
        // In a do-while, continue goes to the condition, so a register with another value still
        // advances the loop.
        if (!RValue_Equals(qwl::Member(scope, row_value), address.get())) continue;
        ++count;
        // Only the first match draws the tag, before its name; a later repeat would paint over
        // names already written.
        if (count == 1) Tag(f, cell);
        if (count <= kShownNames) {
            editor::SetColour(f.colours.dark3);
            // Names stand 50 apart: matches 1 to 4 start at 10, 60, 110 and 160 from the cell's
            // left. The fifth match writes the "more" text once, and later ones add nothing.
            TextTransformed(f.self, f.other, cell.x + 10 + (count - 1) * 50, cell.y - 50,
                            Value(*qwl::Member(scope, row_title)), 1, 1, 90);
        } else if (count == kShownNames + 1) {
            editor::DrawText(f.self, f.other, cell.x + 16, cell.y - 40,
                             editor::Text(STRINGS_BLOCKS_FRAME, str_blocks_frame::More_2));
        }
    } while (with.Next());
}

void AddressLabel(PaneFrame& f, const GridCell& cell)
{
    // The font must be set before string_width, which measures in the current font; the backing
    // rectangle takes its right edge from that width.
    SetFont(FNT_TEXT);
    Value address(cell.address), width;
    qwl::CallBuiltin(f.self, f.other, width.get(), ref_string_width, address);
    editor::SetColour(cell.hovered ? f.colours.dark3 : 0);
    editor::Rectangle(cell.x + 18, cell.y + 18, cell.x + 24 + editor::Number(width), cell.y + 78, false);
    editor::SetColour(cell.hovered ? kWhite : f.colours.light);
    editor::DrawText(f.self, f.other, cell.x + 18, cell.y + 18, address);
}

}  // namespace

void GridOverlays_Cell(PaneFrame& f, const GridCell& cell, const MemoryMap& map)
{
    editor::SetAlpha(1);
    double outline = f.colours.dark3;
    // The first match decides, so an inspected cell stays white even while hovered. An inspected
    // address of -1 means none.
    if (Own(f.self, row_inspected_address) == cell.address)
        outline = kWhite;
    else if (cell.hovered)
        outline = f.colours.dark2;
    else if (cell.address < map.text)
        outline = f.colours.dark;
    editor::SetColour(outline);
    InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, 16, 8);

    if (editor::Truth(OwnValue(f.self, row_show_pointers))) RegisterTags(f, cell);
    AddressLabel(f, cell);

    // The outline colour was chosen above, so a newly selected cell turns white only when it is
    // next drawn.
    if (cell.hovered && !GlobalTruth(row_mouse_over_toolbox) && f.leftPressed &&
        IsNone(OwnValue(f.self, row_block_held)))
        Put(f.self, row_inspected_address, Value(cell.address));
}

}  // namespace game::pane
