// The "qwl_release_mode" switch: checked forms of grid and vertex access when
// checked is set.
#pragma once

#include "runner/core/routines.h"

void Runner_SetReleaseMode(bool checked);
extern bool g_ReleaseModeChecked;

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_QwlReleaseMode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
