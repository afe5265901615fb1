// Replaced by W2.13-15's audio: until then start-up succeeds, the device is
// never up and the update and shut-down do nothing.
#include "runner/audio/audio.h"

bool Audio_Init() { return true; }
void Audio_Update() {}
void Audio_Shutdown() {}
bool Audio_DeviceUp() { return false; }
