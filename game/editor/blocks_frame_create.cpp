// The code pane's Create event: the whole state of the pane in the order it
// is set (the right pane's content, the pane's edge and delimiter, the view
// toggles and scroll positions, the memory cell array of 1400 empty cells,
// the group colours, the interaction state) and the instruction palette: one
// palette block instance per template, in palette order, in the list
// `blocks`.
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/palette/palette.h"
#include "runner/compiled_code/compiled_code.h"

namespace game {

namespace {

using qwl::Value;

// One colour member of the pane and the packed colour it starts with. The colour is a double
// because it is stored as an ordinary script number.
struct GroupColour {
    OVCVarRow* row;
    double colour;
};

// In the order they are set: each group's main colour, then its secondary colour.
const GroupColour kGroupColours[] = {
    {&row_groupcolor_reading_writing_1, PackColour(182, 227, 219)},
    {&row_groupcolor_reading_writing_2, PackColour(78, 191, 172)},
    {&row_groupcolor_jumping_1, PackColour(63, 224, 107)},
    {&row_groupcolor_jumping_2, PackColour(50, 168, 82)},
    {&row_groupcolor_arithmetic_1, PackColour(227, 20, 20)},
    {&row_groupcolor_arithmetic_2, PackColour(156, 6, 6)},
    {&row_groupcolor_processor_1, PackColour(255, 247, 0)},
    {&row_groupcolor_processor_2, PackColour(240, 160, 0)},
    {&row_groupcolor_questions_1, PackColour(222, 18, 215)},
    {&row_groupcolor_questions_2, PackColour(140, 15, 136)},
    {&row_groupcolor_functions_1, PackColour(215, 112, 255)},
    {&row_groupcolor_functions_2, PackColour(184, 0, 255)},
    {&row_groupcolor_io_1, PackColour(0, 0, 255)},
    {&row_groupcolor_io_2, PackColour(30, 30, 170)},
};

// The colour pair variables of a palette group (1 to 8; 0 and 7 have none here).
const OVCVarRow* GroupMain(int32_t group)
{
    // The group is used as the index with no range check, so it must lie in 0 to 8. The caller
    // dereferences the answer, so a template that takes its colours from here must not be in group
    // 0 or 7.
    const OVCVarRow* rows[] = {nullptr,
                               &row_groupcolor_reading_writing_1,
                               &row_groupcolor_jumping_1,
                               &row_groupcolor_arithmetic_1,
                               &row_groupcolor_processor_1,
                               &row_groupcolor_questions_1,
                               &row_groupcolor_functions_1,
                               nullptr,
                               &row_groupcolor_io_1};
    return rows[group];
}
const OVCVarRow* GroupSecondary(int32_t group)
{
    // Row for row the partner of the table in GroupMain; a group added to one needs its entry at
    // the same index in the other.
    const OVCVarRow* rows[] = {nullptr,
                               &row_groupcolor_reading_writing_2,
                               &row_groupcolor_jumping_2,
                               &row_groupcolor_arithmetic_2,
                               &row_groupcolor_processor_2,
                               &row_groupcolor_questions_2,
                               &row_groupcolor_functions_2,
                               nullptr,
                               &row_groupcolor_io_2};
    return rows[group];
}

// Positions in kPaletteTemplates, not opcodes: inserting or removing a template before them means
// changing these two numbers as well.
constexpr int32_t kLoopIndex = 25;
constexpr int32_t kJecxzIndex = 26;

// Gives the number the 64-bit integer kind; Value built from a double would make it a real.
Value Int64(int64_t number)
{
    Value value;
    RValue_AssignInt64(value.get(), number);
    return value;
}

// instance_create_depth(0, 0, -5, palette block, record).
Value CreatePaletteBlock(CInstance* self, CInstance* other, Value& record)
{
    Value instance;
    Value zero(0.0);
    Value depth(-5.0);
    Value object(static_cast<double>(OBJ_BLOCK_SUPER));
    // The record is the last argument, so its fields are on the instance before its Create event
    // runs.
    qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, zero, zero, depth, object, record);
    return instance;
}

}  // namespace

// The order carries weight: the group colours and the `blocks` list must be stored before the
// palette is built, because the loops below read both back from the pane, and the count is taken
// once the list is full.
void qwl_Object_blocks_frame_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_blocks_frame_Create_0");
    qwl::SetGlobal(row_rightpane, Value(0.0));
    constexpr double kFrameX = 2910;
    qwl::StoreMember(self, row_frame_x, Value(kFrameX));
    // The width is what remains up to the room's right edge, so the two values have to change
    // together.
    qwl::StoreMember(self, row_frame_width, Value(kRoomWidth - kFrameX));
    qwl::StoreMember(self, row_min_frame_x, Value(1024.0));
    qwl::StoreMember(self, row_resizing, Value(false));
    qwl::StoreMember(self, row_grid_mode, Value(1.0));
    qwl::StoreMember(self, row_delimiter_position, Value(0.65));
    qwl::StoreMember(self, row_moving_delimiter, Value(false));

    qwl::StoreMember(self, row_show_pointers, Value(false));
    qwl::StoreMember(self, row_show_jumps, Value(false));
    qwl::StoreMember(self, row_first_address, Value(0.0));
    // Addresses start at 0, so -1 stands for no cell.
    qwl::StoreMember(self, row_inspected_address, Value(-1.0));
    qwl::StoreMember(self, row_scrollbar_progress_1, Value(0.0));
    qwl::StoreMember(self, row_scrollbar_progress_2, Value(0.0));
    qwl::StoreMember(self, row_scrolling1, Value(false));
    qwl::StoreMember(self, row_scrolling2, Value(false));
    // Until a real count is stored, OnShownPage accepts the first address alone.
    qwl::StoreMember(self, row_cellcount, Value(0.0));

    Value cells(1400.0), array;
    // array_create without a fill value puts 0 in each cell, so an empty cell is the number 0 and
    // not a block.
    qwl::CallBuiltin(self, other, array.get(), ref_array_create, cells);
    qwl::StoreMember(self, row_blocks_array, array);
    qwl::StoreMember(self, row_rows, Value(1.0));
    qwl::StoreMember(self, row_columns, Value(1.0));

    for (const GroupColour& colour : kGroupColours) qwl::StoreMember(self, *colour.row, Value(colour.colour));

    Value blocks;
    // A ds_list is not garbage collected; the pane holds the handle, and the list lasts until it
    // is destroyed explicitly.
    qwl::CallBuiltin(self, other, blocks.get(), ref_ds_list_create);
    qwl::StoreMember(self, row_blocks, blocks);

    // -4 is the runner's `noone`: no block or label is held, and the info box has no block.
    qwl::StoreMember(self, row_block_held, Value(-4.0));
    qwl::StoreMember(self, row_label_held, Value(-4.0));
    qwl::StoreMember(self, row_info_box_on, Value(false));
    qwl::StoreMember(self, row_info_box_block, Value(-4.0));
    qwl::StoreMember(self, row_info_box_block_number, Value(0.0));
    qwl::StoreMember(self, row_placement_potential_fill, Value(0.0));
    qwl::StoreMember(self, row_instruction_width_fill, Value(0.0));
    qwl::StoreMember(self, row_instruction_width_fill_color, Value(0.0));
    qwl::StoreMember(self, row_instruction_width_occupancy_fill, Value(0.0));
    qwl::StoreMember(self, row_instruction_width_occupancy_fill_color, Value(0.0));
    qwl::StoreMember(self, row_instruction_width_occupancy_outline_color, Value(static_cast<double>(0xFFFFFF)));
    qwl::StoreMember(self, row_current_instruction_occupancy, Value(1.0));
    qwl::StoreMember(self, row_labelnum, Value(0.0));

    // The three immediates first, each made into a tool of its own.
    const OVCVarRow* tools[PALETTE_IMMEDIATE_COUNT] = {&row_superi8, &row_superi16, &row_superi32};
    // Immediates get no colours from the pane: their constructors take the instruction number
    // alone. The instances are also kept under names of their own, so that each can be reached
    // without searching the list.
    for (int32_t index = 0; index < PALETTE_IMMEDIATE_COUNT; ++index) {
        // The constructor scripts are numbered in template order, so index 0 gives the one for
        // superi8. Reordering the templates without the scripts would pair an entry with the wrong
        // constructor.
        Value constructor(ScriptRow_Id(SCRIPT_PALETTE_FIRST + index));
        Value instruction = Int64(0);
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), instruction);
        qwl::StoreMember(self, *tools[index], CreatePaletteBlock(self, other, record));
    }
    // Adds them in tool order, so the immediates take the list positions 0 to 2.
    for (const OVCVarRow* tool : tools) {
        Value list(*qwl::Member(self, row_blocks));
        Value instance(*qwl::Member(self, *tool));
        Value ignored;
        qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_add, list, instance);
    }

    // Goes on at the first template after the immediates, so a block's position in the list is
    // also its index in kPaletteTemplates.
    for (int32_t index = PALETTE_IMMEDIATE_COUNT; index < PALETTE_TEMPLATE_COUNT; ++index) {
        const PaletteTemplate& entry = kPaletteTemplates[index];
        // These two keep the main colour of their own group but take the arithmetic group's main
        // colour, a red, as the second one, where the other entries use their group's secondary.
        const bool mixed = index == kLoopIndex || index == kJecxzIndex;
        Value main(*qwl::Member(self, *GroupMain(entry.group)));
        Value secondary(*qwl::Member(self, mixed ? row_groupcolor_arithmetic_1 : *GroupSecondary(entry.group)));
        Value constructor(ScriptRow_Id(SCRIPT_PALETTE_FIRST + index));
        Value instruction = Int64(entry.instruction);
        // The argument order is fixed by the constructors: main colour, secondary colour,
        // instruction.
        Value record = qwl::New(self, other, ref_NewQWLObject, *constructor.get(), main, secondary, instruction);
        Value instance = CreatePaletteBlock(self, other, record);
        Value list(*qwl::Member(self, row_blocks));
        Value ignored;
        qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_add, list, instance);
    }

    Value list(*qwl::Member(self, row_blocks));
    Value size;
    // Read back from the list after both loops, so it counts the immediates too. It is a stored
    // copy: a block added to the list later would not change it.
    qwl::CallBuiltin(self, other, size.get(), ref_ds_list_size, list);
    qwl::StoreMember(self, row_number_of_blocks, size);
}

}  // namespace game
