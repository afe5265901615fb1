/*
 * Turns a failed device result into a readable report and picks where it goes: the console for a
 * removed device, a headless run or disabled dialogs, a message box otherwise. A removed device
 * also sets deviceLost, which silences later reports until GR_D3D_CreateDevice clears it.
 */
#include <cstdio>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_settings.h"
#include "runner/gfx/gr_device.h"

void GR_D3D_CheckHResult(RenderResult result, const char* callText, const char* sourceFile, int32_t line)
{
    if (result >= 0 || g_GraphicsDevice.deviceLost) return;
    const char* file = sourceFile != nullptr ? sourceFile : "";
    const char* slash = std::strrchr(file, '/');
    const char* backslash = std::strrchr(file, '\\');
    // The later of the two separators wins, so a path that mixes both styles is still cut at its
    // last one. The separator itself stays in the report.
    if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
    if (slash != nullptr) file = slash;
    char text[1024];
    int length =
        std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                      static_cast<unsigned>(result), callText != nullptr ? callText : "", line, file);
    if (result == RENDER_ERROR_DEVICE_REMOVED) {
        g_GraphicsDevice.deviceLost = true;
        // The device says no more about why than that it was removed.
        const RenderResult reason = RENDER_ERROR_DEVICE_REMOVED;
        // snprintf returns the length it needed, so 1024 or more means the text was cut and no
        // room is left to append.
        if (length > 0 && length < static_cast<int>(sizeof text))
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "\nDevice lost - reason: 0x%x\n",
                          static_cast<unsigned>(reason));
        g_OutputConsole->Output("%s", text);
        return;
    }
    // A dialog would hold a headless run or a test run until someone answers it.
    if (g_ErrorSettings.headless || !g_ErrorSettings.dialogEnabled) {
        g_OutputConsole->Output("%s\n", text);
        return;
    }
    Win_ShowMessage(text);
}
