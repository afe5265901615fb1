// Replaced by the later work on video and skeletons: until then each entry does
// nothing and the skeleton kit reports no errors.
#include "runner/system/services_lifecycle.h"

void Video_Update() {}
int32_t Skeleton_LoadErrorCount() { return 0; }
const char* Skeleton_LastLoadError() { return ""; }
