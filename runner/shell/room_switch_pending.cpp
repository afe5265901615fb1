// Stands in for captions, room drawing, background scrolling and the camera
// built-ins until they are built.
#include "runner/room/room.h"
#include "runner/shell/startup_services.h"

void Runner_InitCaptionStrings() {}
void Runner_FreeCaptionStrings() {}
void DrawRoom() {}
void Room_ScrollBackgrounds(CRoom* /*room*/) {}
void CameraManager_RegisterBuiltins() {}
