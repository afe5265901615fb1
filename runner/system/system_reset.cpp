#include "runner/system/system_reset.h"

#include "runner/system/display_presence.h"
#include "runner/system/file_picker.h"
#include "runner/system/highscore.h"

void System_Reset()
{
    Highscore_Reset();
    FilePicker_SetRunOverride(nullptr);
    System_SetDisplayOverride(-1);
}
