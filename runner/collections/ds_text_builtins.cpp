// The write and read built-ins of lists, maps and grids.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/script/argument_getters.h"

namespace {

// The legacy flag: exactly three arguments and a third above 0.
bool LegacyFlag(int32_t argc, const RValue* args) { return argc == 3 && Arg_GetInt32(args, 2) > 0; }

}  // namespace

void F_DsListWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A list that does not resolve leaves result as it was. No lock is taken here, unlike for maps
    // below.
    if (const CDS_List* list = DsList_FromArg(args, 0)) DsResult_Text(result, list->WriteText());
}

void F_DsListRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    list->ReadText(text, LegacyFlag(argc, args));
}

void F_DsMapWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Taken before the lookup and held until the text is built, so that another thread can neither
    // destroy the map nor change it midway.
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Text(result, map->WriteText());
}

void F_DsMapRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Covers the argument checks as well as the read; the early return releases it through the
    // scope.
    DsLockScope lock;
    CDS_Map* map = DsMap_FromArg(args, 0);
    if (map == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // Read for its checks alone: a non-number is reported as usual.
    if (argc == 3) Arg_GetInt32(args, 2);
    // Unlike the list and grid readers, this one is given no legacy flag, so the third argument
    // cannot change how the text is read.
    map->ReadText(text);
}

void F_DsGridWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) DsResult_Text(result, grid->WriteText());
}

void F_DsGridRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The flag needs exactly three arguments: with argc 3 a third of 1 selects the legacy layout,
    // and 0 or a negative number does not.
    grid->ReadText(text, LegacyFlag(argc, args));
}
