/*
 * Resets in one call the state that the highscore, file picker, display, extension and DLL
 * services keep, so that nothing set earlier carries over into what follows.
 */
#include "runner/system/system_reset.h"

#include "runner/system/display_presence.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_interface.h"
#include "runner/system/extension_records.h"
#include "runner/system/extension_runtime.h"
#include "runner/system/file_picker.h"
#include "runner/system/highscore.h"

void System_Reset()
{
    Highscore_Reset();
    FilePicker_SetRunOverride(nullptr);
    System_SetDisplayOverride(-1);
    Extension_Clear();
    Extension_ResetBindings();
    DLL_Reset();
    ExtInterface_ReleaseTexts();
}
