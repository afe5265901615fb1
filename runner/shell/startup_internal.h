// What the start-up files share.
#pragma once

// A start-up failure's message: on the error console, and in a message box
// unless the run is headless or error dialogs are off.
void Startup_ShowMessage(const char* text);
