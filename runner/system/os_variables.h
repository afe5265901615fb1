// The getters of the read-only built-in variables that describe the system
// the game runs on and the browser around it (none in this runner).
#pragma once

#include <cstdint>
#include <span>

#include "runner/room/variables/global_variables.h"

class CInstance;
struct RValue;

// The os family of the built-in variable table, in its order, handed to the
// room's table at start-up.
std::span<const GlobalVariableRow> OSVariable_Rows();

bool OSVariable_GetType(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetDevice(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetVersion(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowser(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowserWidth(CInstance* self, int32_t index, RValue* out);
bool OSVariable_GetBrowserHeight(CInstance* self, int32_t index, RValue* out);
