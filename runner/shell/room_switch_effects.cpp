// Room start and room end reach the effects of every effect layer of the
// room, visible or not.
#include "runner/room/room_effects.h"
#include "runner/shell/room_switch.h"

void Room_BroadcastEffectMethod(CRoom* room, const char* method) { FX_BroadcastMethod(method, room, false); }
