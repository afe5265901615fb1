// Stands in for the drawing the shell reaches beyond the device and the
// present until it exists: no render states to keep.
#include "runner/shell/startup_services.h"

void Shell_SaveRenderStates() {}
void Shell_ApplyAllRenderStates() {}
