// The game's built-ins for extension packages and for native functions
// defined at run time.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// Each declaration has the one built-in signature, so the script layer can call them alike: the
// answer goes into result, and args holds argc values. The extension group takes a package name
// first. For native functions the order matters: external_define gives the index that
// external_call needs, while external_free takes a file path.
void F_ExtensionExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetVersion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptions(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalDefine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalFree(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
