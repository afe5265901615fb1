// Saving the frame image: the frame render target as it was last drawn
// and presented, read back from the device and written as a PNG.
#pragma once

// False, with a console line saying why, when there is no device that
// draws (no device, or the null one of a headless run), no frame target,
// the read-back fails or the file cannot be written.
bool GR_SaveFrameImage(const char* path);
