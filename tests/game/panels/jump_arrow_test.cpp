// The jump arrows over the code pane's grid, drawn with the machine's own
// memory cells: where they end, the arrows to the grid's edges, and the
// calls that draw nothing.
#include <cmath>
#include <string>
#include <vector>

#include "runner/gfx/draw_state.h"
#include "runner/gfx/record/draw_record.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace jump_arrow_test {

using cpu_machine::Builtin;
using cpu_machine::Ref;
using qwl::Value;

// The grid: 10 columns of 125-unit cells from x 2569 (frame_x 2464, the
// delimiter half way), 60 cells shown from address 100.
constexpr double kCell = 125, kLeft = 2569, kTop = 556, kFirst = 100, kShown = 60;
constexpr uint32_t kJumpColour = 0x6BE03F;

class JumpArrows : public cpu_test::Machine {
protected:
    void SetUp() override
    {
        Machine::SetUp();
        Pane(game::row_frame_x, 2464);
        Pane(game::row_delimiter_position, 0.5);
        Pane(game::row_columns, 10);
        Pane(game::row_cellcount, kShown);
        Pane(game::row_first_address, kFirst);
        Pane(game::row_groupcolor_jumping_1, kJumpColour);
    }
    void TearDown() override
    {
        DrawRecord_Reset();
        Machine::TearDown();
    }
    void Pane(const OVCVarRow& row, double value) { qwl::StoreMember(m_frame, row, Value(value)); }

    // The code pane's call for the jump block at that address; the records it made.
    const std::vector<DrawRecord>& Arrow(int32_t address)
    {
        DrawRecord_Start();
        Value jump = Cell(address), operand = Cell(address + 1), shown(address - kFirst), result;
        RValue* args[] = {jump.get(), operand.get(), shown.get()};
        game::qwl_Script_draw_jump_arrow(m_frame, m_frame, result.get(), 3, args);
        DrawRecord_Stop();
        return DrawRecord_List();
    }
};

// Top-left corner of the cell with that shown index.
double CellX(double k) { return kLeft + kCell * std::fmod(k, 10); }
double CellY(double k) { return kTop + kCell * std::floor(k / 10); }

// The arrow runs from the displacement cell on by the displacement block's
// value as stored, whatever the jump and whatever its opcode text reads.
TEST_F(JumpArrows, TheArrowEndsTheStoredValueOnFromTheDisplacementCell)
{
    constexpr double kBottom = -1;  // past the shown cells: the head points at y 2750
    const struct {
        int32_t address;
        const char* key;
        const char* operand;  // the operand block's opcode text
        double value;         // and its value
        double target;        // the address the head points at
    } kCases[] = {
        {158, "EB", "C8", 200, kBottom},              // 200 cells on, not a signed byte's -56
        {110, "EB", "05", 5, 116},                    // forward, to another column
        {112, "EB", "FE", 3, 116},                    // the value counts, not the opcode text
        {120, "74", "FE", -2, 119},                   // backward to another column
        {130, "E3", "0A", 10, 141},                   // forward in the same column
        {140, "EB", "F6", -10, 131},                  // backward in the same column
        {105, "FF /4", "00 00 00 8C", 140, kBottom},  // relative too: 6 + 140 is past the shown cells
        {105, "FF /4", "00 00 00 8C", 20, 126},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.address));
        Block(c.address, c.key, 2);
        Block(c.address + 1, c.operand, 0, std::string(c.key) == "FF /4" ? 4 : 1, c.value);

        const auto& records = Arrow(c.address);
        ASSERT_GE(records.size(), 2u);
        for (const DrawRecord& r : records) {
            EXPECT_FALSE(r.outline);
            EXPECT_EQ(r.colour[0], kJumpColour);
            EXPECT_NEAR(r.alpha, 0.5, 0.003);
        }
        // The head is drawn last; its point lies in (or on the edge of) the target cell.
        const DrawRecord& head = records.back();
        ASSERT_EQ(head.kind, DRAW_RECORD_TRIANGLE);
        const double t = c.target - kFirst, px = head.p[4], py = head.p[5];
        if (c.target == kBottom)
            EXPECT_EQ(py, 2750);
        else
            EXPECT_TRUE(px >= CellX(t) && px <= CellX(t) + kCell && py >= CellY(t) && py <= CellY(t) + kCell)
                << px << "," << py << " outside cell " << t;
        EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
        EXPECT_EQ(static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu, kJumpColour);
    }
}

TEST_F(JumpArrows, TargetsPastTheShownCellsRunToTheGridsEdges)
{
    // Shown index 5 (address 105): its operand cell is index 6 at (3319, 556).
    const double sx = CellX(6), sy = CellY(6), mid = sx + kCell / 2;
    const struct {
        const char* operand;
        double value;
        std::vector<std::vector<float>> shapes;  // rectangle, then triangle
    } kCases[] = {
        // t = -1: a bar up to y 600 and a head pointing at 550.
        {"F9", -7,
         {{float(sx + kCell / 4), float(sy), float(sx + 3 * kCell / 4), 600},
          {float(mid - 100), 600, float(mid + 100), 600, float(mid), 550}}},
        // t = cellcount: from 100 below the source cell down to 2700, the point at 2750.
        {"36", 54,
         {{float(sx + kCell / 4), float(sy + kCell + 100), float(sx + 3 * kCell / 4), 2700},
          {float(mid - 100), 2700, float(mid + 100), 2700, float(mid), 2750}}},
        // d = 1: the bar spans the source cell's lower quarter, the band runs to the next cell.
        {"01", 1,
         {{float(sx + kCell / 4), float(sy + kCell), float(sx + 3 * kCell / 4), float(sy + 3 * kCell / 4)},
          {float(sx + 3 * kCell / 4), float(sy + kCell / 4), float(CellX(7) - 50), float(sy + 3 * kCell / 4)},
          {float(CellX(7) - 50), float(sy + kCell / 4), float(CellX(7) - 50), float(sy + 3 * kCell / 4),
           float(CellX(7)), float(sy + kCell / 2)}}},
        // d = columns: bar and head share the 100 units above the target cell.
        {"0A", 10,
         {{float(sx + kCell / 4), float(sy + kCell), float(sx + 3 * kCell / 4), float(CellY(16) - 100)},
          {float(mid - 100), float(CellY(16) - 100), float(mid + 100), float(CellY(16) - 100), float(mid),
           float(CellY(16))}}},
    };
    Block(105, "EB", 2);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.operand);
        Block(106, c.operand, 0, 1, c.value);
        const auto& records = Arrow(105);
        ASSERT_EQ(records.size(), c.shapes.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const bool last = i + 1 == records.size();
            EXPECT_EQ(records[i].kind, last ? DRAW_RECORD_TRIANGLE : DRAW_RECORD_RECTANGLE) << i;
            for (size_t k = 0; k < c.shapes[i].size(); ++k) EXPECT_FLOAT_EQ(records[i].p[k], c.shapes[i][k]) << i;
        }
    }
}

TEST_F(JumpArrows, CellSizeFollowsThePaneWithinItsLimits)
{
    // frame_x, delimiter position, columns -> cell size, read from the bar (half a cell wide).
    const struct {
        double frameX, position, columns, cell;
    } kCases[] = {{2464, 0.5, 10, 125}, {4964, 0.5, 10, 100}, {0, 0, 2, 1000}};
    Block(100, "EB", 2);
    Block(101, "01", 0, 1, 1);
    for (const auto& c : kCases) {
        Pane(game::row_frame_x, c.frameX);
        Pane(game::row_delimiter_position, c.position);
        Pane(game::row_columns, c.columns);
        const auto& records = Arrow(100);
        ASSERT_FALSE(records.empty());
        EXPECT_FLOAT_EQ(records[0].p[2] - records[0].p[0], c.cell / 2) << c.frameX;
    }
}

TEST_F(JumpArrows, NothingIsDrawnWithoutAJumpToShow)
{
    Block(120, "EB", 2);
    // An empty next cell: only the colour is set; the alpha is not touched.
    GR_Draw_SetAlpha(0.3f);
    EXPECT_TRUE(Arrow(120).empty());
    EXPECT_NEAR(GR_Draw_GetAlpha(), 0.3f, 0.003);
    EXPECT_EQ(static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu, kJumpColour);

    // d = 0, an operand block that is gone, a pane without columns: nothing
    // drawn, the alpha back at 1.
    Block(121, "00", 0);
    EXPECT_TRUE(Arrow(120).empty());
    EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);

    Block(121, "05", 0, 1, 5);
    Value gone = Ref(BlockIn(121));
    Builtin("instance_destroy", gone);
    GR_Draw_SetAlpha(0.3f);
    EXPECT_TRUE(Arrow(120).empty());
    EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);

    Block(121, "05", 0, 1, 5);
    Pane(game::row_columns, 0);
    EXPECT_TRUE(Arrow(120).empty());
    EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
}

}  // namespace jump_arrow_test
