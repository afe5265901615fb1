// Replaced by W2.11's device mouse and a later wave's
// gestures, gamepads and virtual keys: until then each entry does nothing.
#include "runner/input/io_state.h"

void IO_ReadIniOptions(const IniFile* /*document*/) {}
void IO_ShutdownGestures() {}
void IO_ResetGamepads() {}
void VirtualKeys_Draw() {}
void DeviceMouse_Free() {}
