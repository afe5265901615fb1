// Replaced by the debug subsystem's later work on the overlay's device
// objects: until then there are none to let go of.
#include "runner/debug/debug_link.h"

void DebugOverlay_InvalidateDeviceObjects() {}
