// The getters of the read-only built-in variables that describe the system
// the game runs on and the browser around it (none in this runner).
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

bool OSVariable_GetType(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetDevice(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetVersion(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowser(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowserWidth(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowserHeight(CInstance* self, int32_t index, RValue* out);
