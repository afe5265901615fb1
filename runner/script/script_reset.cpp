#include "runner/script/script_reset.h"

#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/room/global_variables.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/room/variable_access.h"

void Script_Reset()
{
    g_pLinkRecord = nullptr;
    g_GameCodeEnabled = true;
    g_pCurrentBuiltin = nullptr;
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    g_VariableNoInstance = false;

    g_Score = 0;
    g_Lives = -1;
    g_Health = 100.0;
    g_CursorSprite = -1;
    g_ShowScore = true;
    g_ShowScoreSet = false;
    g_ShowLives = false;
    g_ShowHealth = false;
    g_FontTexturePageSize = 1024;
}
