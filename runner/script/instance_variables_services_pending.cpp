// Stands in for the event data map and the graphics device until they exist:
// no event carries a data map and the device supports no multisampling.
#include "runner/script/instance_variables_services.h"

int32_t Event_GetCurrentDataMap() { return -1; }

uint32_t Graphics_GetMultisampleMask() { return 0; }
