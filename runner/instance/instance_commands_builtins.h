// The built-ins of the game function group whose handlers read their
// arguments and call an instance command: creating, changing, destroying,
// finding and counting instances. The room order and the end of the game:
// runner/room/room_commands.h.
#pragma once

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceNearest(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceFurthest(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceCreateDepth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceCreateLayer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PositionDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PositionChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
