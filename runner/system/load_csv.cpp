#include "runner/system/load_csv.h"

#include <string>

#include "runner/collections/ds_grid.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/system/csv_reader.h"

int32_t Support_LoadCSV(const char* name)
{
    if (name == nullptr) return -1;
    int32_t size = 0;
    uint8_t* text = LoadSave_LoadSaveFile(name, &size);
    if (text == nullptr) text = LoadSave_LoadBundleFile(name, &size);
    if (text == nullptr) return -1;
    // An empty file, or one that starts with a zero byte, holds no table.
    if (size <= 0 || text[0] == 0) {
        MM_Free(text);
        return -1;
    }
    const CsvTable table = Support_ParseCSV(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    MM_Free(text);

    // A text of line ends only still has its empty first line, of one
    // field: a grid one wide and no line high.
    const int32_t width = table.height == 0 ? 1 : table.width;
    RValue reference = DsGrid_Create(width, table.height);
    const int32_t index = RValue_RefIndex(&reference);
    RValue_Release(&reference);
    CDS_Grid* grid = DsGrid_Slot(index);
    if (grid == nullptr) return -1;
    for (int32_t y = 0; y < table.height; ++y) {
        const std::vector<std::string>& row = table.rows[static_cast<size_t>(y)];
        for (size_t x = 0; x < row.size(); ++x) DsGrid_SetCellString(grid, static_cast<int32_t>(x), y, row[x].c_str());
    }
    return index;
}

void F_LoadCsv(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_Release(&result);
    RValue_InitReal(&result, -1.0);
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("load_csv - parameter should be a filename");
        return;
    }
    result.real = Support_LoadCSV(Arg_GetString(args, 0));
}
