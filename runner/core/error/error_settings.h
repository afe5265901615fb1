// Switches of the error path that the command line, the game's options and
// debug_event set, and the shell services it calls when an error ends the game.
#pragma once

struct ErrorSettings {
    bool headless = false;        // -headless: no dialog
    bool dialogEnabled = true;    // cleared by -noerrors
    bool allErrorsFatal = false;  // the game option that makes every error end the game
    bool breakOnError = false;    // debug_event "BreakOnError": trap before the dialog
};
extern ErrorSettings g_ErrorSettings;

void ErrorSettings_SetHeadless(bool headless);
void ErrorSettings_SetDialogEnabled(bool enabled);
void ErrorSettings_SetAllErrorsFatal(bool fatal);
void ErrorSettings_SetBreakOnError(bool on);

// Installed by the shell and the input subsystem; a null entry does nothing.
struct ErrorShellHooks {
    void (*postQuit)() = nullptr;         // posts the quit message to the game window
    void (*processMessages)() = nullptr;  // drains the window's message queue
    void (*clearInput)() = nullptr;       // forgets keyboard, mouse and text input
    // A connected debugger takes the error text in place of the dialog and
    // holds the game until it lets go; false when no debugger is connected.
    bool (*handToDebugger)(const char* text) = nullptr;
};
extern ErrorShellHooks g_ErrorShellHooks;
