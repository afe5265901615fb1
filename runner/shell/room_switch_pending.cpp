// Stands in for captions, particles, layer effects and virtual keys until
// they are built: rooms start and end without them.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/startup_services.h"

void Runner_InitCaptionStrings() {}
void Runner_FreeCaptionStrings() {}
void Room_ResetEffectParticles() {}
void Room_StartParticles(CRoom* /*room*/) {}
void Room_EndParticles(CRoom* /*room*/) {}
void Room_BroadcastEffectMethod(CRoom* /*room*/, const char* /*method*/) {}
void Room_EndVirtualKeys(CRoom* /*room*/) {}
