// The RAM grid of the code pane: its geometry, the presses on its cells
// (placing, removing, dropping a label) and what the cells draw, checked on
// the live room through the pane's Draw GUI event and the drawing recorder.
#include <cmath>

#include "tests/game/editor/pane_input.h"

namespace ram_grid_test {

using namespace editor_fixture;
using namespace pane_input;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

TEST(RamGridGeometry, ColumnsCellSizeAndRowsFollowTheGridWidth)
{
    const struct {
        double width, columns, cell, rows, cellcount;
    } kCases[] = {
        {893.9, 3, 643.9 / 3, 9, 27},  // the default pane
        {250, 1, 100, 21, 21},         // the narrowest: 1 column of the smallest cell
        {100, 1, 100, 21, 21},        {499, 1, 249, 8, 8},    {2500, 10, 225, 9, 90},  // the most cells any width gives
        {2750, 10, 250, 8, 80},       {4000, 10, 375, 5, 50},  // wider grids keep 10 columns and grow the side
    };
    for (const auto& c : kCases) {
        const game::pane::GridGeometry g = game::pane::Grid_Geometry(c.width);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_NEAR(g.cellSize, c.cell, 1e-9) << c.width;
        EXPECT_EQ(g.rows, c.rows) << c.width;
        EXPECT_EQ(g.cellcount, c.cellcount) << c.width;
    }
    game::pane::PaneFrame f;
    f.frameX = 2910;
    f.gridWidth = 893.9;
    const game::pane::GridGeometry g = game::pane::Grid_Geometry(f.gridWidth);
    EXPECT_EQ(game::pane::Grid_CellX(f, g, 0), 2972);
    EXPECT_EQ(game::pane::Grid_CellY(g, 0), 556);
    EXPECT_NEAR(game::pane::Grid_CellX(f, g, 4), 2972 + g.cellSize, 1e-9);
    EXPECT_NEAR(game::pane::Grid_CellY(g, 4), 556 + g.cellSize, 1e-9);
}

// --- presses on cells --------------------------------------------------------

std::string Held() { return Read(Pane(), game::row_block_held) + " " + Read(Pane(), game::row_label_held); }

int32_t Labels()
{
    Value target = qwl::Target(static_cast<double>(game::OBJ_LABEL)), count;
    Value object(static_cast<double>(game::OBJ_LABEL));
    int32_t index = -1;
    Builtin_Find("instance_number", &index);
    RValue* args[] = {object.get()};
    Builtin_Call(nullptr, nullptr, count.get(), 1, index, args);
    return static_cast<int32_t>(RValue_AsReal(count.get()));
}

void PressScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    ClearMemory();
    Events();

    // A 32-bit immediate at 6 covers 6..9; a right press on its third cell (8).
    PlaceBlock(Palette(PAL_IMM32), 6);
    Events();
    Draw(CellCentre(8, RightAt(0, 0)));
    Fact(out, "remove_third", Text(Cell(6)) + " " + Events());
    // On an empty cell: nothing goes, the other sound plays.
    Draw(CellCentre(8, RightAt(0, 0)));
    Fact(out, "remove_empty", Text(Cell(8)) + " " + Events());
    // Over the tools box: nothing happens at all.
    PlaceBlock(Palette(PAL_IMM32), 6);
    Events();
    qwl::SetGlobal(game::row_mouse_over_toolbox, Value(true));
    Draw(CellCentre(8, RightAt(0, 0)));
    Fact(out, "remove_over_tools", Text(Cell(6)) + " [" + Events() + "]");
    // A ModR/M byte goes only with its opcode: a press on it removes nothing.
    ClearMemory();
    PlaceBlock(Palette(PAL_MOV), 3);
    Events();
    Draw(CellCentre(4, RightAt(0, 0)));
    Fact(out, "remove_modrm", Text(Cell(3)) + " " + Text(Cell(4)) + " " + Events());
    Draw(CellCentre(3, RightAt(0, 0)));
    Fact(out, "remove_opcode", Text(Cell(3)) + " " + Text(Cell(4)) + " " + Events());

    // A carried block is placed by one left press; the same press inspects the cell.
    ClearMemory();
    qwl::Set(pane, game::row_inspected_address, Value(-1.0));
    qwl::Set(pane, game::row_block_held, Palette(PAL_MOV_TO_EAX));
    Events();
    Draw(CellCentre(2, LeftAt(0, 0)));
    Fact(out, "place", Text(Cell(2)) + " " + Held() + " " + Read(pane, game::row_inspected_address) + " " + Events());
    Draw(CellCentre(5, LeftAt(0, 0)));
    Fact(out, "place_again", Text(Cell(5)) + " " + Read(pane, game::row_inspected_address));
    // The block's position follows its cell.
    Value b8 = Cell(2);
    Fact(out, "block_xy", Read(b8, game::row_x) + " " + Read(b8, game::row_y));

    // A carried label is dropped on a cell as a label of that address.
    const int32_t before = Labels();
    Value record = qwl::New(nullptr, nullptr, game::ref_NewQWLObject,
                            *Value(game::ScriptRow_Id(game::SCRIPT_LABEL_TOOL_RECORD)).get(), Value(65535.0),
                            Value(0.0), Value("loop"), Value(3.0));
    qwl::Set(pane, game::row_label_held, record);
    qwl::SetGlobal(game::row_mouse_over_toolbox, Value(true));
    Draw(CellCentre(7, LeftAt(0, 0)));
    Fact(out, "label_over_tools", std::to_string(Labels() - before) + " " + Held());
    qwl::SetGlobal(game::row_mouse_over_toolbox, Value(false));
    Events();
    Draw(CellCentre(7, LeftAt(0, 0)));
    Value label = qwl::Target(static_cast<double>(game::OBJ_LABEL));
    Fact(out, "label_drop",
         std::to_string(Labels() - before) + " " + Held() + " " + Events() + " " +
             Read(pane, game::row_inspected_address));
    Fact(out, "label_fields",
         Read(label, game::row_location) + " " + Read(label, game::row_color) + " " + Read(label, game::row_text) +
             " " + Read(label, game::row_number));

    // With the "Lines" shape no cell takes a press.
    qwl::Set(pane, game::row_grid_mode, Value(0.0));
    qwl::Set(pane, game::row_block_held, Palette(PAL_HLT));
    Draw(CellCentre(0, LeftAt(0, 0)));
    Fact(out, "lines_shape", Text(Cell(0)));
    qwl::Set(pane, game::row_grid_mode, Value(1.0));
}

TEST(RamGridPresses, PlaceRemoveAndDropALabel)
{
    const game_run::Run run = RunEditor(PressScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"remove_third", "0 refill,pulse,sound 1"},
        {"remove_empty", "0 sound 0"},
        {"remove_over_tools", "instance []"},
        {"remove_modrm", "instance instance sound 0"},
        {"remove_opcode", "0 0 refill,pulse,refill,pulse,sound 1"},
        {"place", "instance -4 -4 2 highlight,sound 2,refill,pulse"},
        {"place_again", "0 5"},
        {"block_xy", "3401.2666015625 556"},  // x and y are 32-bit floats
        {"label_over_tools", "0 -4 kind6"},
        {"label_drop", "1 -4 -4 sound 2 7"},
        {"label_fields", "7 65535 loop 3"},
        {"lines_shape", "0"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- what the cells draw --------------------------------------------------------

bool InCell(const DrawRecord& r, int32_t i)
{
    return std::fabs(r.p[0] - CellLeft(i)) < kCell && r.p[0] >= CellLeft(i) && r.p[1] >= CellTop(i) &&
           r.p[1] < CellTop(i) + kCell && r.p[0] < kDelimiter;
}

// For cells 0..11: "F" when the cell has a filled rectangle in that colour
// inset 16, "O" when its last outline of width 10 is in that colour.
std::string Marks(double fill, double outline)
{
    std::string marks;
    for (int32_t i = 0; i < 12; ++i) {
        bool filled = false;
        uint32_t lastOutline = 0xFFFFFFFF;
        for (const DrawRecord& r : DrawRecord_List()) {
            if (!InCell(r, i)) continue;
            if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && std::fabs(r.p[0] - (CellLeft(i) + 16)) < 0.01 &&
                std::fabs(r.p[1] - (CellTop(i) + 16)) < 0.01 && r.colour[0] == static_cast<uint32_t>(fill))
                filled = true;
            if (r.kind == DRAW_RECORD_LINE && r.p[4] == 10) lastOutline = r.colour[0];
        }
        marks += std::string(filled ? "F" : "-") + (lastOutline == static_cast<uint32_t>(outline) ? "O" : "-") + " ";
    }
    return marks;
}

void DrawingScenarios(std::FILE* out)
{
    UseInput();
    ClearMemory();
    // MOV to EAX at 3 with empty cells after it, then with a 32-bit immediate at 4.
    Value mov = PlaceBlock(Palette(PAL_MOV_TO_EAX), 3);
    const double secondary = RValue_AsReal(qwl::Get(mov, game::row_secondary_color).get());
    DrawRecord_Start();
    Draw(At(0, 0));
    DrawRecord_Stop();
    Fact(out, "mov_alone", Marks(0x808080, secondary));
    PlaceBlock(Palette(PAL_IMM32), 4);
    DrawRecord_Start();
    Draw(At(0, 0));
    DrawRecord_Stop();
    Fact(out, "mov_imm32", Marks(0x808080, secondary));

    // The block faces: name and subtitle scaled by their lengths and the cell.
    std::string texts;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && (InCell(r, 3) || InCell(r, 4)) && r.p[2] != 1) {
            char line[96];
            std::snprintf(line, sizeof line, "%s@%.2f,%.2f*%.4f ", r.text.c_str(), r.p[0], r.p[1], r.p[2]);
            texts += line;
        }
    Fact(out, "faces", texts);

    // The preview of a carried MOV to EAX over cell 10 of 12 shown ... wraps to the next row.
    qwl::Set(Pane(), game::row_block_held, Palette(PAL_MOV_TO_EAX));
    DrawRecord_Start();
    Draw(CellCentre(10));
    DrawRecord_Stop();
    std::string previewed;
    for (int32_t i = 0; i < 27; ++i) {
        int32_t count = 0;
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_LINE && r.p[4] == 8 && r.alpha > 0.89f && r.alpha < 0.91f && InCell(r, i))
                ++count;
        if (count > 0) previewed += std::to_string(i) + " ";
    }
    Fact(out, "preview", previewed);
    qwl::Set(Pane(), game::row_block_held, Value(-4.0));

    // Backgrounds by section, at the first cell of each section's window.
    std::string backgrounds;
    for (const double first : {0.0, 399.0, 400.0, 500.0, 600.0, 999.0, 1000.0}) {
        qwl::Set(Pane(), game::row_first_address, Value(first));
        DrawRecord_Start();
        Draw(At(0, 0));
        DrawRecord_Stop();
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && std::fabs(r.p[0] - (CellLeft(0) + 16)) < 0.01 &&
                std::fabs(r.p[1] - (CellTop(0) + 16)) < 0.01) {
                char colour[16];
                std::snprintf(colour, sizeof colour, "%06X ", r.colour[0]);
                backgrounds += colour;
                break;
            }
    }
    qwl::Set(Pane(), game::row_first_address, Value(0.0));
    Fact(out, "backgrounds", backgrounds);
    char colours[64];
    std::snprintf(colours, sizeof colours, "%06X %06X %06X %06X",
                  static_cast<uint32_t>(RValue_AsReal(qwl::Global(game::row_intelDark3).get())),
                  static_cast<uint32_t>(RValue_AsReal(qwl::Global(game::row_intelDark).get())),
                  static_cast<uint32_t>(RValue_AsReal(qwl::Global(game::row_intelDark2).get())),
                  static_cast<uint32_t>(RValue_AsReal(qwl::Global(game::row_intelLight).get())));
    Fact(out, "section_colours", colours);
}

TEST(RamGridDrawing, BlocksTheirOperandsAndTheSections)
{
    const game_run::Run run = RunEditor(DrawingScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    // Cells 4..7 outlined in the MOV's secondary colour, nothing filled.
    EXPECT_EQ(run.Fact("mov_alone"), "-- -- -- -- -O -O -O -O -- -- -- -- ");
    // With the immediate at 4: 5..7 filled in its grey and outlined in the MOV's colour.
    EXPECT_EQ(run.Fact("mov_imm32"), "-- -- -- -- -- FO FO FO -- -- -- -- ");
    // k = 214.633 / 200: the names at (x + 28k, y + 64k), 3 characters at 1.5 k;
    // the subtitles at (x + 28k, y + 126k), short ones at 1 k.
    EXPECT_EQ(run.Fact("faces"),
              "MOV@3002.05,839.32*1.6098 EAX@3002.05,905.85*1.0732 imm@3216.68,839.32*1.6098 "
              "0@3216.68,905.85*1.0732 ");
    EXPECT_EQ(run.Fact("preview"), "10 11 12 13 14 ");
    const std::string colours = run.Fact("section_colours");
    const std::string d3 = colours.substr(0, 6), d = colours.substr(7, 6), d2 = colours.substr(14, 6),
                      l = colours.substr(21, 6);
    EXPECT_EQ(run.Fact("backgrounds"), d3 + " " + d3 + " " + d + " " + d2 + " " + l + " " + l + " 404040 ");
}

}  // namespace ram_grid_test
