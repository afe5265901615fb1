// What the script files share: the table itself and the global
// initialisation code units.
#pragma once

#include <cstdint>

class CScript;

struct ScriptTable {
    char** names = nullptr;  // private copies; null for an empty slot
    CScript** scripts = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern ScriptTable g_ScriptTable;

int32_t ScriptGlobals_Count();
void ScriptGlobals_Free();
