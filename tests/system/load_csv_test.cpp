// load_csv: a file of the save area or beside the game read into a grid of
// strings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runner/collections/ds_grid.h"
#include "runner/core/value/value.h"
#include "runner/system/load_csv.h"
#include "tests/storage/storage_fixture.h"

namespace load_csv_test {

class LoadCsv : public test_support::StorageTest {
protected:
    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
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
    Write(Base() + "/data/Corvellan/table.csv", "a,\"b,\"\"q\"\"\r\nx\"\r\n\r\n12,c,extra\r\nlast");
    const int32_t grid = Support_LoadCSV("table.csv");
    ASSERT_GE(grid, 0);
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

TEST_F(LoadCsv, TheSaveAreaComesBeforeTheGamesFolderAndAMissingFileMakesNoGrid)
{
    Write(Base() + "/game/both.csv", "game");
    Write(Base() + "/data/Corvellan/both.csv", "saved");
    Write(Base() + "/game/only.csv", "bundled");
    const int32_t both = Support_LoadCSV("both.csv");
    const int32_t only = Support_LoadCSV("only.csv");
    ASSERT_GE(both, 0);
    ASSERT_GE(only, 0);
    EXPECT_EQ(Cell(both, 0, 0), "saved");
    EXPECT_EQ(Cell(only, 0, 0), "bundled");
    DsGrid_DestroyAt(both);
    DsGrid_DestroyAt(only);

    EXPECT_EQ(Support_LoadCSV("none.csv"), -1);
    EXPECT_EQ(DsGrid_Slot(both), nullptr) << "the freed slot stays free";
    RValue result;
    RValue_InitUndefined(&result);
    RValue name;
    RValue_InitString(&name, "none.csv");
    F_LoadCsv(result, nullptr, nullptr, 1, &name);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, -1.0);
    RValue_Release(&name);
}

}  // namespace load_csv_test
