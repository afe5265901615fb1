// A room's on-screen keys end with it.
#include "runner/input/virtual_keys.h"
#include "runner/shell/room_switch.h"

void Room_EndVirtualKeys(CRoom* /*room*/) { VirtualKey_ClearAll(); }
