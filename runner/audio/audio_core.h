// What the audio core shares inside the audio folder.
#pragma once

struct ListenerState;

// The listener the tick hands to the library; null while audio is down.
ListenerState* Audio_GetListener();
// Tears down whatever runs, whatever the -noaudio flag, and starts the tables
// afresh (tests, through Audio_Reset).
void Audio_ResetCore();
