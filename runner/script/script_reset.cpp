/*
 * Assigns starting values to the script layer's globals; pointers are set to null without freeing
 * what they pointed at.
 */
#include "runner/script/script_reset.h"

#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/vm_switches.h"

void Script_Reset()
{
    g_pLinkRecord = nullptr;
    g_GameCodeEnabled = true;
    g_pCurrentBuiltin = nullptr;
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    g_VMSwitches = VMSwitches{};
}
