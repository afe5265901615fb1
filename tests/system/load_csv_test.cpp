// load_csv, called as game code calls it: a file of the save area or beside
// the game read into a grid of strings, whose index is the result.
#include <gtest/gtest.h>

#include <string>

#include "runner/collections/ds_grid.h"
#include "runner/core/value/value.h"
#include "tests/storage/file_builtins_support.h"

namespace load_csv_test {

class LoadCsv : public test_support::FileBuiltinTest {
protected:
    // The grid the built-in made for the file; -1 when it made none.
    int32_t Load(const char* name)
    {
        const qwl::Value result = Call("load_csv", {S(name)});
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL) << "the index is a real";
        return static_cast<int32_t>(RValue_ToReal(result.get()));
    }
    static std::string Cell(int32_t grid, int32_t x, int32_t y)
    {
        const RValue* cell = DsGrid_Slot(grid)->Cell(x, y);
        if (cell == nullptr) return "<outside>";
        if (RValue_Kind(cell) != VALUE_STRING) return "<real " + std::to_string(cell->real) + ">";
        return cell->str->m_pText;
    }
};

TEST_F(LoadCsv, FieldsBecomeStringCellsOfAGridAsWideAsTheFirstLine)
{
    PutSave("table.csv", "a,\"b,\"\"q\"\"\r\nx\"\r\n\r\n12,c,extra\r\nlast");
    const int32_t grid = Load("table.csv");
    ASSERT_GE(grid, 0);
    ASSERT_NE(DsGrid_Slot(grid), nullptr);
    ASSERT_EQ(DsGrid_Slot(grid)->Width(), 2);
    ASSERT_EQ(DsGrid_Slot(grid)->Height(), 3);
    EXPECT_EQ(Cell(grid, 0, 0), "a");
    EXPECT_EQ(Cell(grid, 1, 0), "b,\"q\"\r\nx");  // quotes gone, the rest kept
    EXPECT_EQ(Cell(grid, 0, 1), "12");            // digits stay text
    EXPECT_EQ(Cell(grid, 1, 1), "c");             // the third field is dropped
    EXPECT_EQ(Cell(grid, 0, 2), "last");
    EXPECT_EQ(Cell(grid, 1, 2), "<real 0.000000>");  // a short line leaves the grid's value
    DsGrid_DestroyAt(grid);
}

TEST_F(LoadCsv, TheSaveAreaComesBeforeTheGamesFolder)
{
    PutGame("both.csv", "game");
    PutSave("both.csv", "saved");
    PutGame("only.csv", "bundled");
    const int32_t both = Load("both.csv");
    const int32_t only = Load("only.csv");
    ASSERT_GE(both, 0);
    ASSERT_GE(only, 0);
    EXPECT_EQ(Cell(both, 0, 0), "saved");
    EXPECT_EQ(Cell(only, 0, 0), "bundled");
    DsGrid_DestroyAt(both);
    DsGrid_DestroyAt(only);
}

// An empty file, one that starts with a zero byte and a missing one make no
// grid; a file of line ends only has one empty line: one wide, none high.
TEST_F(LoadCsv, AFileWithNoTableMakesNoGridAndOneOfLineEndsAnEmptyOne)
{
    PutSave("empty.csv", "");
    PutSave("zero.csv", std::string("\0a,b\r\n", 6));
    for (const char* name : {"empty.csv", "zero.csv", "none.csv"}) EXPECT_EQ(Load(name), -1) << name;
    EXPECT_EQ(DsGrid_Slot(0), nullptr) << "no grid was made on the way";

    PutSave("breaks.csv", "\r\n\n");
    const int32_t grid = Load("breaks.csv");
    ASSERT_GE(grid, 0);
    EXPECT_EQ(DsGrid_Slot(grid)->Width(), 1);
    EXPECT_EQ(DsGrid_Slot(grid)->Height(), 0);
    DsGrid_DestroyAt(grid);
}

TEST_F(LoadCsv, ANameThatIsNoStringIsAnError)
{
    std::string error;
    Call("load_csv", {3.0}, &error);
    EXPECT_EQ(error, "load_csv - parameter should be a filename");
}

}  // namespace load_csv_test
