// The application surface's switches and where it is drawn in the window.
#pragma once

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ApplicationSurfaceEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ApplicationSurfaceDrawEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// [left, top, right, bottom] of the window rectangle the surface is drawn to.
void F_ApplicationGetPosition(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
