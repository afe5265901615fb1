// The grid's cell pass: the cells of the shown window laid out row by row,
// each drawn with its block or continuation marks, then the right press that
// removes the block covering the cell, the drop preview of a carried block
// with its placing press (or the marker and drop of a carried label), and the
// cell's overlays.
#include "game/editor/ram_grid.h"

#include <algorithm>
#include <cmath>

#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/script/builtin_variables.h"

namespace game::pane {

namespace {

constexpr double kGridTop = 556;
// Hovering is tested this far inside the square, so a strip of 32 units between neighbours belongs
// to neither and at most one cell is hovered.
constexpr double kCellInset = 16;
constexpr double kBodyInset = 8;
constexpr double kMarkerInset = 2;
constexpr double kLabelDepth = -255;

// The entry of blocks_array at the address, or null past its end.
const RValue* Entry(CInstance* self, double address)
{
    // A negative address is possible when memory is shorter than the window, as
    // Scroll_FirstAddress then answers below 0. Such a cell has no entry.
    const RValue* array = qwl::Member(self, row_blocks_array);
    if (RValue_Kind(array) != VALUE_ARRAY || address < 0) return nullptr;
    const auto index = static_cast<int32_t>(address);
    return index < RefArray_Length(array->arr) ? RefArray_Element(array->arr, index) : nullptr;
}

double Length(CInstance* self)
{
    const RValue* array = qwl::Member(self, row_blocks_array);
    return RValue_Kind(array) == VALUE_ARRAY ? RefArray_Length(array->arr) : 0;
}

// The block's own x and y (built-in variables) take the cell's corner.
void Place(PaneFrame& f, const Value& block, const GridCell& cell)
{
    // The loop works on local copies of self and other, so the frame's own pointers stay on the
    // pane while the scope moves to the block.
    CInstance* scope = f.self;
    CInstance* scopeOther = f.other;
    qwl::WithLoop with(scope, scopeOther, *block.get());
    if (!with.Runs()) return;
    Value x(cell.x), y(cell.y);
    do {
        BuiltinVar_Set(scope, row_x.id, ARRAY_INDEX_NO_INDEX, x.get());
        BuiltinVar_Set(scope, row_y.id, ARRAY_INDEX_NO_INDEX, y.get());
    } while (with.Next());
}

void Preview(PaneFrame& f, const GridCell& cell, const Value& held)
{
    editor::SetColour(Field(held, row_secondary_color));
    InsetFill(cell.x, cell.y, cell.size, kBodyInset);
    editor::SetColour(Field(held, row_main_color));
    InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, kBodyInset, 8);
}

// Finds the head of the block from the continuation state, so it must run after the cell's
// GridCells_Block or GridCells_Marks call. With currentOccupancy 5 and occupancyFill 3 at address
// 102, the start is 102 - 2 = 100. With both at 0 the start is the cell itself.
void Remove(PaneFrame& f, const GridCell& cell, const Continuation& c)
{
    const double start = cell.address - (c.currentOccupancy - c.occupancyFill);
    Value args[] = {Value(start), Value(false)};
    const Value removed = editor::CallRow(f.self, f.other, SCRIPT_DESTROY_BLOCK, args, 2);
    // An answer of 1 from the script means a block was removed; it decides only which sound is
    // played.
    editor::PlaySound(f.self, f.other,
                      editor::Number(removed) == 1 ? editor::SOUND_REMOVED : editor::SOUND_NOTHING_REMOVED);
    Value shown(start), ignored;
    qwl::CallBuiltin(f.self, f.other, ignored.get(), ref_show_debug_message, shown);
}

void DropLabel(PaneFrame& f, const GridCell& cell, const Value& label)
{
    const Value constructor(ScriptRow_Id(SCRIPT_LABEL_DROP_RECORD));
    Value record = qwl::New(f.self, f.other, ref_NewQWLObject, *constructor.get(), qwl::Get(label, row_color),
                            Value(cell.address), qwl::Get(label, row_text), qwl::Get(label, row_number));
    Value x = qwl::Get(editor::CodePane(), row_x), y = qwl::Get(editor::CodePane(), row_y);
    Value depth(kLabelDepth), object(static_cast<double>(OBJ_LABEL)), ignored;
    qwl::CallBuiltin(f.self, f.other, ignored.get(), ref_instance_create_depth, x, y, depth, object, record);
    // Clearing the held label here keeps the later cells of the same pass from dropping it again.
    Put(f.self, row_label_held, Value(editor::kNoInstance));
    editor::PlaySound(f.self, f.other, editor::SOUND_PLACED);
}

// The drop step of a cell; `fill` is how many more cells show the preview.
void Drop(PaneFrame& f, const GridCell& cell, double& fill)
{
    editor::SetAlpha(0.9);
    // Read anew for every cell, because a placement earlier in the pass sets block_held to no
    // instance.
    const Value held = OwnValue(f.self, row_block_held);
    if (fill == 0) {
        if (!IsNone(held)) {
            if (cell.hovered) {
                // The hovered cell shows the first square itself, so a block of width 3 sets fill
                // to 2 and the next two cells bring it back to 0. The preview follows addresses,
                // so it wraps to the next row at the right edge.
                fill = Field(held, row_instruction_width) - 1;
                Preview(f, cell, held);
                if (f.leftPressed) {
                    Value args[] = {held, Value(cell.address)};
                    editor::CallRow(f.self, f.other, SCRIPT_PLACE_BLOCK, args, 2);
                }
            }
        } else {
            const Value label = OwnValue(f.self, row_label_held);
            if (!IsNone(label) && cell.hovered && !GlobalTruth(row_mouse_over_toolbox)) {
                // With no block held nothing counts this down, so fill stays 1 for the rest of the
                // pass and no other cell handles the label.
                fill = 1;
                editor::SetColour(Field(label, row_color));
                InsetOutline(f.self, f.other, cell.x, cell.y, cell.size, kMarkerInset, 12);
                if (f.leftPressed) DropLabel(f, cell, label);
            }
        }
    } else if (!IsNone(held)) {
        // If the block was placed by an earlier cell, held is now no instance: the preview stops
        // and fill keeps its value.
        Preview(f, cell, held);
        fill -= 1;
    }
    editor::SetAlpha(1);
}

}  // namespace

// Fits the cells to the width, leaving 250 units free. A width of 1250 gives 5 columns, cells of
// 200, 10 rows and 50 cells. The limits keep at least one column and cells from 100 to 1000, so
// neither division meets a zero and there are always 2 to 21 rows.
GridGeometry Grid_Geometry(double gridWidth)
{
    GridGeometry g;
    g.columns = std::clamp(std::floor(gridWidth / 250), 1.0, 10.0);
    g.cellSize = std::clamp((gridWidth - 250) / g.columns, 100.0, 1000.0);
    g.rows = std::floor(2100 / g.cellSize);
    g.cellcount = g.rows * g.columns;
    return g;
}

// The remainder of i picks the column and Grid_CellY's quotient the row: with 5 columns, i = 7 is
// column 2 of row 1.
double Grid_CellX(const PaneFrame& f, const GridGeometry& g, double i)
{
    return f.frameX + std::floor(0.07 * f.gridWidth) + g.cellSize * std::fmod(i, g.columns);
}

double Grid_CellY(const GridGeometry& g, double i) { return kGridTop + g.cellSize * std::floor(i / g.columns); }

MemoryMap Grid_MemoryMap()
{
    const Value os = qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM));
    MemoryMap map;
    map.text = Field(os, row_end_of_textsection);
    map.data = Field(os, row_end_of_datasection);
    map.bss = Field(os, row_end_of_bss);
    map.stack = Field(os, row_end_of_stackandheap);
    map.display = Field(os, row_end_of_displaybuffer);
    return map;
}

GridGeometry RamGrid_CellPass(PaneFrame& f)
{
    CInstance* self = f.self;
    Continuation c;
    c.widthFillColour = Own(self, row_instruction_width_fill_color);
    c.occupancyFillColour = Own(self, row_instruction_width_occupancy_fill_color);
    c.occupancyOutlineColour = Own(self, row_instruction_width_occupancy_outline_color);
    double fill = 0;

    const GridGeometry g = Grid_Geometry(f.gridWidth);
    // Stored before the cells are drawn, since the scrolling functions work from these values.
    Put(self, row_columns, Value(g.columns));
    Put(self, row_rows, Value(g.rows));
    Put(self, row_cellcount, Value(g.cellcount));
    const double first = Own(self, row_first_address);
    // Taken once, so a cell that a placement adds to the array during the pass is first shown by
    // the next one. Entry reads the array again for each cell and does see blocks placed or
    // removed meanwhile.
    const double length = Length(self);
    const MemoryMap map = Grid_MemoryMap();

    for (double i = 0; i < g.cellcount; ++i) {
        GridCell cell;
        cell.i = i;
        cell.address = first + i;
        // The window can reach past the end of memory, for instance when the grid has gained cells
        // since first_address was last set.
        if (!(cell.address < length)) continue;
        cell.x = Grid_CellX(f, g, i);
        cell.y = Grid_CellY(g, i);
        cell.size = g.cellSize;
        cell.hovered = editor::InRectangle(self, f.other, f.mx, f.my, cell.x + kCellInset, cell.y + kCellInset,
                                           cell.x + g.cellSize - kCellInset, cell.y + g.cellSize - kCellInset);

        // The order within a cell matters: the background lies under everything, the block or
        // marks bring the continuation state up to date for Remove, and the overlays come last so
        // that the drop preview does not cover them.
        GridCells_Background(cell, map, f.colours);
        const RValue* entry = Entry(self, cell.address);
        if (entry != nullptr && IsBlock(entry)) {
            const Value block(*entry);
            Place(f, block, cell);
            GridCells_Block(f, cell, block, c);
        } else {
            GridCells_Marks(f, cell, c);
        }

        if (cell.hovered && editor::MousePressed(self, f.other, 2) && !GlobalTruth(row_mouse_over_toolbox))
            Remove(f, cell, c);
        Drop(f, cell, fill);
        GridOverlays_Cell(f, cell, map);
    }

    // The pass worked on local copies, which are now written back to the pane. The three colours
    // are read again when the next pass starts, while fill and the counters restart at 0. A
    // preview cut off by the window's end leaves fill above 0: width 3 over the last cell stores
    // 2.
    Put(self, row_placement_potential_fill, Value(fill));
    Put(self, row_instruction_width_fill, Value(c.widthFill));
    Put(self, row_instruction_width_fill_color, Value(c.widthFillColour));
    Put(self, row_instruction_width_occupancy_fill, Value(c.occupancyFill));
    Put(self, row_instruction_width_occupancy_fill_color, Value(c.occupancyFillColour));
    Put(self, row_instruction_width_occupancy_outline_color, Value(c.occupancyOutlineColour));
    Put(self, row_current_instruction_occupancy, Value(c.currentOccupancy));
    return g;
}

}  // namespace game::pane
