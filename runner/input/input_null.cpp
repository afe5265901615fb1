// Replaced by the input subsystem's later work (the device mouse, gestures
// and virtual keys): until then each entry does nothing.
#include "runner/input/io_state.h"

void IO_ReadIniOptions(const IniFile* /*document*/) {}
void IO_ShutdownGestures() {}
void VirtualKeys_Draw() {}
void DeviceMouse_Free() {}
