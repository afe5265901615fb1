// Replaced by the input subsystem's later work (the device mouse's options
// and release): until then each entry does nothing.
#include "runner/input/io_state.h"

void IO_ReadIniOptions(const IniFile* /*document*/) {}
void DeviceMouse_Free() {}
