/*
 * Holds the script machine's shared switches, both off at start.
 */
#include "runner/script/vm_switches.h"

VMSwitches g_VMSwitches;
