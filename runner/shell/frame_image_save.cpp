/*
 * Passes a frame-image save straight to the graphics layer and returns its result.
 */
#include "runner/gfx/frame_image.h"
#include "runner/shell/startup_services.h"

bool Shell_SaveFrameImage(const char* path) { return GR_SaveFrameImage(path); }
