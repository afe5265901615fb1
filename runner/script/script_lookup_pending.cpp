// The script table is not loaded yet: no script exists.
#include "runner/script/script_lookup.h"

int32_t Script_FindIndex(const char* /*name*/) { return -1; }
bool Script_Exists(int32_t /*index*/) { return false; }
