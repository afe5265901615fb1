/*
 * Hands the reset to the storage parts that hold state; unrestricted file access ends switched
 * off.
 */
#include "runner/storage/storage_reset.h"

#include "runner/storage/file_builtins.h"
#include "runner/storage/folders.h"
#include "runner/storage/save_path.h"

void Storage_Reset()
{
    PathList_Reset();
    LoadSave_SetUnrestrictedFileAccess(false);
    CacheDirectory_Forget();
    FileTables_Clear();
    Ini_CloseForTests();
}
