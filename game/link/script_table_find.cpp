/*
 * Finds a script's row by exact, case-sensitive name; the first match wins.
 */
#include <cstring>

#include "game/link/script_table.h"

namespace game {

int32_t LinkRecord_FindScript(const char* name)
{
    const OVCScriptRow* scripts = LinkRecord_Scripts();
    for (int32_t i = 0; i < LinkRecord_ScriptCount(); ++i)
        if (std::strcmp(scripts[i].name, name) == 0) return i;
    return -1;
}

}  // namespace game
