// Replaced by the later work on video: until then its step does nothing.
#include "runner/system/services_lifecycle.h"

void Video_Update() {}
