/*
 * Searches the script table by name, and turns a row number into its routine or id.
 */
#include <cstring>

#include "game/isa/link_record.h"
#include "game/isa/script_rows.h"

namespace game {

int32_t LinkRecord_FindScript(const char* name)
{
    const OVCScriptRow* scripts = LinkRecord_Scripts();
    for (int32_t i = 0; i < LinkRecord_ScriptCount(); ++i)
        if (std::strcmp(scripts[i].name, name) == 0) return i;
    return -1;
}

CompiledScriptRoutine ScriptRow_Routine(int32_t row)
{
    // The row is not range-checked, so a -1 from LinkRecord_FindScript must be caught first.
    return reinterpret_cast<CompiledScriptRoutine>(LinkRecord_Scripts()[row].routine);
}

double ScriptRow_Id(int32_t row) { return LinkRecord_Scripts()[row].idRow->id; }

}  // namespace game
