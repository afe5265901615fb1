// Replaced by a later wave's video player: until then its step does nothing.
#include "runner/system/services_lifecycle.h"

void Video_Update() {}
