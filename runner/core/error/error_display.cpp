// The showing half of the error path.
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"

RefString* g_LastErrorText = nullptr;
bool g_ErrorAbortRequested = false;

namespace {

void RecordLastErrorText(const char* text)
{
    RValue copy;
    RValue_InitString(&copy, text);
    RefString* previous = g_LastErrorText;
    // The global moves to the new string before the old one is released.
    g_LastErrorText = copy.str;
    if (previous != nullptr) previous->Release();
}

}  // namespace

void Error_Display(const char* text, bool abort)
{
    // Once an abort is requested, later errors are dropped whole: no dialog, no console line and
    // no change to the recorded text.
    if (g_ErrorAbortRequested) return;
    if (text == nullptr) text = "";
    // Decided before the dialog so that Ignore is not offered.
    if (g_ErrorSettings.allErrorsFatal) abort = true;
    if (!g_ErrorSettings.headless && g_ErrorSettings.dialogEnabled) {
        const bool allowIgnore = !abort;
        const bool answer = Error_ShowDialog(text, allowIgnore);
        // Without an Ignore button the answer is discarded: a fatal error stays fatal even when
        // the debugger hook took the text and false came back.
        if (allowIgnore) abort = answer;
    }
    if (g_ErrorShellHooks.clearInput != nullptr) g_ErrorShellHooks.clearInput();
    RecordLastErrorText(text);
    if (!g_ErrorsSuppressed) g_OutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (abort) {
        g_ErrorAbortRequested = true;
        g_NewRoomCode = ROOM_CODE_STOP;
        if (g_ErrorShellHooks.postQuit != nullptr) g_ErrorShellHooks.postQuit();
    }
}
