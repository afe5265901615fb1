// The window_mouse_* and window_view(s)_mouse_* built-ins. Their rows belong
// to the graphics group of the built-in registry (runner/bindings/builtins_graphic.cpp).
#pragma once

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_WindowMouseGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowMouseGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowMouseGetDeltaX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowMouseGetDeltaY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowViewsMouseGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowViewsMouseGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowViewMouseGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowViewMouseGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
