// Whether the run has a desktop to show the system's own windows on (the
// file pickers, and anything else that must not wait for a person who is
// not there): not with -headless, not on SDL's offscreen or dummy video, and
// not without an X11 or Wayland display.
#pragma once

bool System_HasDisplay();
// Tests decide in place of the environment: 1 a display, 0 none, -1 ask the
// environment again.
void System_SetDisplayOverride(int present);
