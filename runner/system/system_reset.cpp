#include "runner/system/system_reset.h"

#include "runner/system/highscore.h"

void System_Reset() { Highscore_Reset(); }
