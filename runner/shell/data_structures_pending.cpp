// Stands in for the data structures until they exist: nothing to free, and no
// map can be made for an event.
#include "runner/shell/startup_services.h"

void Shell_FreeAllDataStructures() {}
int32_t Shell_MakeAudioStatusMap(const char* /*status*/) { return -1; }
