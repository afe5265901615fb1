/*
 * Feeds a group's rows to the built-in table in order; a row without a routine passes on only its
 * name.
 */
#include "runner/shell/function_lists.h"

#include "runner/script/builtin_table.h"

void FunctionList_Register(std::span<const FunctionListRow> rows)
{
    for (const FunctionListRow& row : rows) {
        if (row.routine != nullptr)
            Builtin_Register(row.name, row.routine, row.argumentCount);
        else
            Builtin_RegisterOpen(row.name);
    }
}
