/*
 * Exercises the ds_grid built-ins by name through Call and ErrorOf and compares the printed
 * outcome with fixed text. The fixture swaps the global console for a capturing one, so bounds
 * lines and warnings can be checked next to the cell contents. Cells and DsGrid_Slot look at the
 * grid directly, which keeps those checks independent of the accessors under test. The accessor
 * mode, the random seed and the console are global state, so the order of calls inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/console.h"
#include "runner/core/random.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

// Shared helpers, defined in ds_support_test.cpp.
namespace ds_test {
using qwl::Value;
Value I32(int32_t integer);
Value Ref(uint32_t typeCode, int32_t index);
void Begin();
void End();
Value Call(const char* name, const std::vector<Value>& args);
std::string ErrorOf(const char* name, const std::vector<Value>& args);
std::string Show(const RValue* value);
}  // namespace ds_test

namespace ds_grid_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }
Value B(bool flag)
{
    RValue raw;
    RValue_InitBool(&raw, flag);
    return Value(raw);
}

// Fixture that owns the capturing console for the length of one test. A test gets its grids from
// NewGrid or Filled, changes them through Call, and reads them back with Cells and TakeConsole.
class DsGrid : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Begin runs while the previous console is still installed, so m_console starts with
        // nothing that Begin may print.
        Begin();
        m_saved = g_OutputConsole;
        g_OutputConsole = &m_console;
    }
    void TearDown() override
    {
        // m_console dies with the fixture, so the global pointer has to go back before that
        // happens.
        g_OutputConsole = m_saved;
        // Tests may leave the accessors unchecked, as StatisticsOverMixedCells does. Without this
        // reset a later test would see no bounds lines or warnings.
        DS_SetGridAccessors(true);
        End();
    }

    static Value NewGrid(int32_t width, int32_t height) { return Call("ds_grid_create", {R(width), R(height)}); }
    // A grid filled row by row from the values.
    static Value Filled(int32_t width, int32_t height, const std::vector<Value>& cells)
    {
        Value grid = NewGrid(width, height);
        // The index becomes column i % width and row i / width: with width 3, value 5 lands at (2,
        // 1). The width must be at least 1 when there are values, since a width of 0 would divide
        // by zero.
        for (size_t i = 0; i < cells.size(); ++i)
            Call("ds_grid_set", {grid, R(static_cast<double>(i % width)), R(static_cast<double>(i / width)), cells[i]});
        return grid;
    }
    // Rows separated by '|', cells by ','.
    static std::string Cells(const Value& grid)
    {
        // Goes to the grid object instead of ds_grid_get, so printing a grid adds no bounds line
        // to the console, whatever the accessor mode. A height below 1 gives an empty text.
        const CDS_Grid* found = DsGrid_Slot(RValue_RefIndex(grid.get()));
        if (found == nullptr) return "no grid";
        std::string text;
        for (int32_t y = 0; y < found->Height(); ++y) {
            if (y > 0) text += "|";
            for (int32_t x = 0; x < found->Width(); ++x) {
                const RValue* cell = found->Cell(x, y);
                text += (x > 0 ? "," : "") + (cell != nullptr ? Show(cell) : std::string("?"));
            }
        }
        return text;
    }
    // Empties the buffer as it reads, so the next check sees only what was printed since this one.
    std::string TakeConsole()
    {
        std::string text = m_console.text;
        m_console.text.clear();
        return text;
    }

    test_support::CapturingConsole m_console;
    tagIConsole* m_saved = nullptr;
};

TEST_F(DsGrid, CreationSizesAndTheBoundsLine)
{
    const Value empty = NewGrid(0, 5);
    EXPECT_EQ(Show(Call("ds_grid_width", {empty}).get()), "0");
    EXPECT_EQ(Show(Call("ds_grid_height", {empty}).get()), "5");
    EXPECT_EQ(Show(Call("ds_grid_get", {empty, R(0), R(0)}).get()), "undefined");
    const int32_t id = RValue_RefIndex(empty.get());
    // A read out of bounds is reported with the word "writing" too. The size is printed as width,
    // then height.
    EXPECT_EQ(TakeConsole(), "Grid " + std::to_string(id) + ", index out of bounds writing [0,0] - size is [0,5]\n");

    const Value grid = NewGrid(3, 2);
    EXPECT_EQ(Cells(grid), "0,0,0|0,0,0");
    Call("ds_grid_set", {grid, R(2), R(1), S("x")});
    // Storage runs row by row: cell (2, 1) of a grid 3 wide is element 1 * 3 + 2 = 5.
    EXPECT_EQ(Show(&DsGrid_Slot(RValue_RefIndex(grid.get()))->Cells()[5]), "\"x\"");
    // Writes outside change nothing and raise no error.
    EXPECT_EQ(ErrorOf("ds_grid_set", {grid, R(3), R(0), R(9)}), "");
    EXPECT_EQ(ErrorOf("ds_grid_add", {grid, R(0), R(-1), R(9)}), "");
    EXPECT_EQ(Cells(grid), "0,0,0|0,0,\"x\"");
    // The buffer holds the lines of both refused writes, (3,0) and (0,-1), hence a search for the
    // second instead of a full comparison.
    EXPECT_NE(TakeConsole().find("writing [0,-1] - size is [3,2]"), std::string::npos);

    // Create refuses a negative size with an error, whereas ds_grid_resize accepts one, as the
    // last test in this group shows.
    EXPECT_EQ(ErrorOf("ds_grid_create", {R(-1), R(3)}), "ds_grid_create :: invalid ds_grid size (-1, 3)");
    // Cells no machine can hold are the memory manager's failure, however
    // the product wraps in 32 bits (to a single cell here).
    EXPECT_EQ(ErrorOf("ds_grid_create", {R(0x7FFFFFFF), R(0x7FFFFFFF)}),
              "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n");

    Call("ds_grid_destroy", {grid});
    EXPECT_NE(ErrorOf("ds_grid_get", {grid, R(0), R(0)}).find("argument 1 invalid reference to (ds_grid)"),
              std::string::npos);
}

TEST_F(DsGrid, CellOperations)
{
    struct Case {
        Value cell;
        const char* op;
        Value value;
        const char* after;
    };
    const std::string longText(1500, 'a');
    // Adding joins two strings and sums two numbers, with true counting as 1, so true + 4 is 5.
    // When one side is a string and the other a number, the added value replaces the cell: "a"
    // plus 1 leaves 1. Multiplying with a string on either side leaves the cell as it was.
    const Case cases[] = {
        {S("a"), "ds_grid_add", S("b"), "\"ab\""}, {S("a"), "ds_grid_add", R(1), "1"},
        {R(1), "ds_grid_add", S("a"), "\"a\""},    {R(3), "ds_grid_add", R(2), "5"},
        {B(true), "ds_grid_add", I32(4), "5"},     {S("a"), "ds_grid_multiply", R(2), "\"a\""},
        {R(3), "ds_grid_multiply", S("a"), "3"},   {R(3), "ds_grid_multiply", R(2), "6"},
    };
    const Value grid = NewGrid(1, 1);
    for (const Case& c : cases) {
        Call("ds_grid_set", {grid, R(0), R(0), c.cell});
        Call(c.op, {grid, R(0), R(0), c.value});
        EXPECT_EQ(Cells(grid), c.after) << c.op << " " << Show(c.cell.get()) << " " << Show(c.value.get());
    }
    // A joined text is never cut short.
    Call("ds_grid_set", {grid, R(0), R(0), S(longText.c_str())});
    // The result has 1501 characters, so joining through a smaller fixed buffer would show up
    // here.
    Call("ds_grid_add", {grid, R(0), R(0), S("b")});
    EXPECT_EQ(Cells(grid), "\"" + longText + "b\"");

    // The post form returns the value the cell held before the write, the pre form the value just
    // written. Outside the grid the pre form gives undefined and the cell keeps its 8.
    EXPECT_EQ(Show(Call("ds_grid_set_post", {grid, R(0), R(0), R(7)}).get()), "\"" + longText + "b\"");
    EXPECT_EQ(Show(Call("ds_grid_set_pre", {grid, R(0), R(0), R(8)}).get()), "8");
    EXPECT_EQ(Show(Call("ds_grid_set_pre", {grid, R(1), R(0), R(8)}).get()), "undefined");
    EXPECT_EQ(Cells(grid), "8");
}

TEST_F(DsGrid, RegionsAreNormalisedAndClippedAndDisksIncludeTheirRim)
{
    const Value grid = NewGrid(3, 3);
    // The corners come in reversed: each axis is ordered to -2..5 and then clipped to 0..2, which
    // covers the whole grid.
    Call("ds_grid_set_region", {grid, R(5), R(5), R(-2), R(-2), R(1)});
    EXPECT_EQ(Cells(grid), "1,1,1|1,1,1|1,1,1");
    // Each axis is ordered by itself. Here x 2..1 becomes 1..2 while y 0..1 stays, so four cells
    // rise to 2.
    Call("ds_grid_add_region", {grid, R(2), R(0), R(1), R(1), R(1)});
    // The region has to be dropped, not pulled onto the nearest edge, which would zero cell (2,
    // 2).
    Call("ds_grid_multiply_region", {grid, R(7), R(7), R(9), R(9), R(0)});  // wholly outside
    EXPECT_EQ(Cells(grid), "1,2,2|1,2,2|1,1,1");

    struct DiskCase {
        double x, y, radius;
        const char* cells;
    };
    // A cell belongs to the disk when its distance from the centre is at most the radius. Around
    // (2, 2) with radius 1, (3, 2) is exactly 1 away and counts, while (3, 3) is about 1.41 away
    // and does not. The 1e300 cases lie far beyond the int32 range and their squares overflow a
    // double to infinity, so bounds must be clipped before any conversion to an integer.
    const DiskCase disks[] = {
        {2, 2, 1, "0,0,0,0,0|0,0,1,0,0|0,1,1,1,0|0,0,1,0,0|0,0,0,0,0"},
        {1.5, 1.5, 0, "0,0,0,0,0|0,0,0,0,0|0,0,0,0,0|0,0,0,0,0|0,0,0,0,0"},
        {0, 0, 1, "1,1,0,0,0|1,0,0,0,0|0,0,0,0,0|0,0,0,0,0|0,0,0,0,0"},
        {2, 2, 1e300, "1,1,1,1,1|1,1,1,1,1|1,1,1,1,1|1,1,1,1,1|1,1,1,1,1"},
        {-1e300, 2, 5, "0,0,0,0,0|0,0,0,0,0|0,0,0,0,0|0,0,0,0,0|0,0,0,0,0"},
    };
    for (const DiskCase& d : disks) {
        const Value five = NewGrid(5, 5);
        Call("ds_grid_set_disk", {five, R(d.x), R(d.y), R(d.radius), R(1)});
        EXPECT_EQ(Cells(five), d.cells) << d.x << "," << d.y << " r " << d.radius;
        Call("ds_grid_destroy", {five});
    }
}

TEST_F(DsGrid, StatisticsOverMixedCells)
{
    const Value grid = Filled(4, 1, {R(1), S("2"), B(true), R(3)});
    // Mean and disk sum take in just the real cells, 1 and 3: the sum is 4 and the mean 4 / 2 = 2.
    // The plain region sum converts the string "2" and true as well, giving 1 + 2 + 1 + 3 = 7.
    EXPECT_EQ(Show(Call("ds_grid_get_mean", {grid, R(0), R(0), R(3), R(0)}).get()), "2");
    EXPECT_EQ(Show(Call("ds_grid_get_disk_sum", {grid, R(1.5), R(0), R(2)}).get()), "4");
    EXPECT_EQ(Show(Call("ds_grid_get_sum", {grid, R(0), R(0), R(3), R(0)}).get()), "7");
    EXPECT_EQ(Show(Call("ds_grid_get_disk_mean", {grid, R(0), R(0), R(0.5)}).get()), "1");
    // The region reaches down to row 3 of a grid one row high, so it is clipped to the single cell
    // (0, 0).
    EXPECT_EQ(Show(Call("ds_grid_get_max", {grid, R(0), R(0), R(0), R(3)}).get()), "1");
    EXPECT_EQ(Show(Call("ds_grid_get_disk_min", {grid, R(3), R(0), R(0)}).get()), "3");

    // Nothing visited: max and min give nothing, sums and means 0.
    EXPECT_EQ(Show(Call("ds_grid_get_max", {grid, R(10), R(10), R(12), R(12)}).get()), "undefined");
    EXPECT_EQ(Show(Call("ds_grid_get_sum", {grid, R(10), R(10), R(12), R(12)}).get()), "0");
    // With no cell counted the mean must not divide by the count, since 0 / 0 would give NaN.
    EXPECT_EQ(Show(Call("ds_grid_get_mean", {grid, R(10), R(10), R(12), R(12)}).get()), "0");

    // A cell that is no number stops the sum with the argument getter's report.
    Call("ds_grid_set", {grid, R(1), R(0), S("x")});
    const std::string error = ErrorOf("ds_grid_get_sum", {grid, R(0), R(0), R(3), R(0)});
    EXPECT_NE(error.find("ds_grid_get_sum"), std::string::npos) << error;
    EXPECT_NE(error.find("argument 1"), std::string::npos) << error;

    // Strings mixed with numbers: one warning per scan, and only in checked mode.
    const Value mixed = Filled(3, 1, {R(2), S("x"), R(2)});
    // Drops whatever earlier calls printed, so the exact comparison below sees one warning alone.
    TakeConsole();
    // The kinds change twice along the row, from number to string and back, and still give one
    // line.
    Call("ds_grid_get_max", {mixed, R(0), R(0), R(2), R(0)});
    EXPECT_EQ(TakeConsole(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    // Radius 1 around cell 1 reaches both neighbours on the rim, so the disk scan meets the mix
    // too.
    Call("ds_grid_get_disk_min", {mixed, R(1), R(0), R(1)});
    EXPECT_EQ(TakeConsole(),
              "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
    DS_SetGridAccessors(false);
    Call("ds_grid_get_max", {mixed, R(0), R(0), R(2), R(0)});
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(DsGrid, SearchesScanColumnsFirst)
{
    const Value grid = NewGrid(5, 5);
    Call("ds_grid_set", {grid, R(3), R(0), S("k")});
    Call("ds_grid_set", {grid, R(1), R(4), S("k")});
    // Two cells hold "k", (3, 0) and (1, 4). Going down column 1 before reaching column 3 finds
    // (1, 4) first; a scan row by row would have answered 3 and 0.
    EXPECT_EQ(Show(Call("ds_grid_value_x", {grid, R(0), R(0), R(4), R(4), S("k")}).get()), "1");
    EXPECT_EQ(Show(Call("ds_grid_value_y", {grid, R(0), R(0), R(4), R(4), S("k")}).get()), "4");
    EXPECT_EQ(Show(Call("ds_grid_value_exists", {grid, R(2), R(0), R(4), R(3), S("k")}).get()), "1");
    EXPECT_EQ(Show(Call("ds_grid_value_x", {grid, R(0), R(0), R(4), R(4), S("z")}).get()), "-1");
    EXPECT_EQ(Show(Call("ds_grid_value_exists", {grid, R(0), R(0), R(4), R(4), S("z")}).get()), "0");
    // (3, 0) is exactly 1 away from (3, 1), so the rim counts in searches too. From (3, 2) it is 2
    // away and the answer is -1.
    EXPECT_EQ(Show(Call("ds_grid_value_disk_y", {grid, R(3), R(1), R(1), S("k")}).get()), "0");
    EXPECT_EQ(Show(Call("ds_grid_value_disk_x", {grid, R(3), R(2), R(1), S("k")}).get()), "-1");
    EXPECT_EQ(Show(Call("ds_grid_value_disk_exists", {grid, R(1), R(3), R(1), S("k")}).get()), "1");
}

TEST_F(DsGrid, GridRegionTransfers)
{
    // Onto itself, shifted one right and one down: the old values move.
    const Value grid = Filled(3, 3, {R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9)});
    // Source and destination share cell (1, 1). Copying in place from the top left would overwrite
    // its 5 with 1 before it is read, and (2, 2) would end as 1 instead of 5.
    Call("ds_grid_set_grid_region", {grid, grid, R(0), R(0), R(1), R(1), R(1), R(1)});
    EXPECT_EQ(Cells(grid), "1,2,3|4,1,2|7,4,5");
    // And back up-left.
    Call("ds_grid_set_grid_region", {grid, grid, R(2), R(2), R(1), R(1), R(0), R(0)});
    EXPECT_EQ(Cells(grid), "1,2,3|4,5,2|7,4,5");

    // Between grids: the clipped corner lands on the position; what falls
    // outside the destination is skipped.
    const Value source = Filled(2, 2, {S("a"), S("b"), S("c"), S("d")});
    const Value target = Filled(2, 2, {S("x"), S("x"), S("x"), S("x")});
    // The source region is clipped to 0..1 first, so "a" lands on (1, 0) and "c" on (1, 1). "b"
    // and "d" would go to column 2 and are dropped.
    Call("ds_grid_add_grid_region", {target, source, R(-5), R(-5), R(9), R(9), R(1), R(0)});
    EXPECT_EQ(Cells(target), "\"x\",\"xa\"|\"x\",\"xc\"");
    // Only "d" falls inside the target, on (0, 0), and multiplying by a string leaves that cell
    // alone.
    Call("ds_grid_multiply_grid_region", {target, source, R(0), R(0), R(1), R(1), R(-1), R(-1)});
    EXPECT_EQ(Cells(target), "\"x\",\"xa\"|\"x\",\"xc\"");
}

TEST_F(DsGrid, ResizeCopyShuffleAndSort)
{
    const Value grid = Filled(3, 3, {R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9)});
    // Values stay at their coordinates: column 2 is lost, and the new row is filled with 0.
    // Keeping the flat storage order instead would have given 1,2|3,4.
    Call("ds_grid_resize", {grid, R(2), R(4)});
    EXPECT_EQ(Cells(grid), "1,2|4,5|7,8|0,0");

    const Value copy = NewGrid(1, 1);
    // The destination takes the size of the source, here from 1 x 1 to 2 x 4.
    Call("ds_grid_copy", {copy, grid});
    // Copying a grid onto itself must leave it whole; releasing the destination's cells first
    // would destroy the source.
    Call("ds_grid_copy", {copy, copy});
    EXPECT_EQ(Cells(copy), "1,2|4,5|7,8|0,0");

    // Whole rows move, ordered by the key column. Column 1 holds 2, 5, 8, 0, which in descending
    // order puts the row 7,8 first.
    Call("ds_grid_sort", {copy, R(1), B(false)});
    EXPECT_EQ(Cells(copy), "7,8|4,5|1,2|0,0");
    Call("ds_grid_sort", {copy, R(0), B(true)});
    EXPECT_EQ(Cells(copy), "0,0|1,2|4,5|7,8");
    // Both columns lie outside the two that exist, so the rows keep their order. A descending sort
    // on either real column would have reversed them.
    for (double column : {2.0, -1.0}) {
        Call("ds_grid_sort", {copy, R(column), B(false)});
        EXPECT_EQ(Cells(copy), "0,0|1,2|4,5|7,8") << column;
    }

    // A 1 x 1 shuffle makes its 8 attempts (32 draws); a grid without cells draws nothing.
    const Value one = NewGrid(1, 1);
    Random_Seed(5);
    Call("ds_grid_shuffle", {one});
    // Comparing the next draw shows how far the generator moved: 32 draws were used if this one
    // equals the 33rd from the same seed.
    const uint32_t afterOne = Random_IRandom(1000000);
    Random_Seed(5);
    for (int i = 0; i < 32; ++i) Random_IRandom(1);
    EXPECT_EQ(afterOne, Random_IRandom(1000000));
    Random_Seed(5);
    Call("ds_grid_shuffle", {NewGrid(0, 4)});
    const uint32_t afterNone = Random_IRandom(1000000);
    Random_Seed(5);
    EXPECT_EQ(afterNone, Random_IRandom(1000000));

    // A shuffle keeps the values, only moving them.
    Call("ds_grid_shuffle", {grid});
    // The sum 1 + 2 + 4 + 5 + 7 + 8 + 0 + 0 is 27 in whatever order the cells end up.
    EXPECT_EQ(Show(Call("ds_grid_get_sum", {grid, R(0), R(0), R(1), R(3)}).get()), "27");
}

TEST_F(DsGrid, SizesBelowOneAndTheFastAccessorsStayInsideTheCells)
{
    const Value grid = Filled(2, 2, {R(1), R(2), R(3), R(4)});
    EXPECT_EQ(ErrorOf("qwl_release_mode", {B(true), B(false)}), "") << "only the first argument counts";
    // Unchecked: (3, 0) is element 3 of a 2 x 2 grid and (-1, 1) element 1;
    // far outside reads and writes nothing.
    EXPECT_EQ(Show(Call("ds_grid_get", {grid, R(3), R(0)}).get()), "4");
    // Element 1000 * 2 + 1000 = 3000 is far past the four cells, so even the unchecked accessors
    // need a range test on the flat index.
    EXPECT_EQ(Show(Call("ds_grid_get", {grid, R(1000), R(1000)}).get()), "undefined");
    Call("ds_grid_set", {grid, R(-1), R(1), R(9)});
    Call("ds_grid_set", {grid, R(1000), R(1000), R(9)});
    EXPECT_EQ(Cells(grid), "1,9|3,4");
    EXPECT_EQ(TakeConsole(), "");
    Call("qwl_release_mode", {B(false)});
    Call("ds_grid_get", {grid, R(3), R(0)});
    EXPECT_NE(TakeConsole().find("index out of bounds"), std::string::npos);

    // Sizes below 1 are kept and leave no cells; nothing touches memory.
    Call("ds_grid_resize", {grid, R(-3), R(2)});
    EXPECT_EQ(Show(Call("ds_grid_width", {grid}).get()), "-3");
    EXPECT_EQ(Show(Call("ds_grid_height", {grid}).get()), "2");
    // Each of these calls has to cope with a width of -3 without looping over cells or dividing by
    // a cell count.
    Call("ds_grid_shuffle", {grid});
    Call("ds_grid_sort", {grid, R(0), B(true)});
    Call("ds_grid_set_region", {grid, R(0), R(0), R(5), R(5), R(1)});
    Call("ds_grid_set_disk", {grid, R(0), R(0), R(5), R(1)});
    Call("qwl_release_mode", {B(true)});
    // The flat index is 1 * -3 - 1 = -4, so the unchecked read must reject indexes below zero as
    // well.
    EXPECT_EQ(Show(Call("ds_grid_get", {grid, R(-1), R(1)}).get()), "undefined");
    Call("qwl_release_mode", {B(false)});
    Call("ds_grid_resize", {grid, R(2), R(1)});
    EXPECT_EQ(Cells(grid), "0,0");
    // A failed resize must leave both the cells and the size alone, so the new storage has to be
    // obtained before either is changed.
    EXPECT_EQ(ErrorOf("ds_grid_resize", {grid, R(0x7FFFFFFF), R(0x7FFFFFFF)}),
              "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n");
    EXPECT_EQ(Cells(grid), "0,0");
    EXPECT_EQ(Show(Call("ds_grid_width", {grid}).get()), "2");
}

}  // namespace ds_grid_test
