/*
 * Resets by closing the open buffer group, dropping its queued entries.
 */
#include "runner/saveload/saveload_reset.h"

#include "runner/saveload/async_save_load.h"

void SaveLoad_Reset() { AsyncGroup_Reset(); }
