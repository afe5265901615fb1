// Stands in for what cameras and room drawing reach of areas built later:
// there are no surfaces for a camera to be remembered by.
#include "runner/room/camera_pending.h"

void GR_Surface_ForgetCamera(CCamera* /*camera*/) {}
