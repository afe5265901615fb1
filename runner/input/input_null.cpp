// Replaced by the input subsystem's later work (the device mouse and
// gestures): until then each entry does nothing.
#include "runner/input/io_state.h"

void IO_ReadIniOptions(const IniFile* /*document*/) {}
void IO_ShutdownGestures() {}
void DeviceMouse_Free() {}
