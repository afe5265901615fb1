// The layer built-ins, shared between the files that hold their handlers and
// the built-in registry (runner/bindings/builtins_graphic.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/value/value.h"

class CInstance;
class CLayer;
class CRoom;

#define LAYER_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// Queries and plain settings (layer_builtins_query.cpp).
LAYER_BUILTIN(F_LayerGetX);
LAYER_BUILTIN(F_LayerGetY);
LAYER_BUILTIN(F_LayerGetHSpeed);
LAYER_BUILTIN(F_LayerGetVSpeed);
LAYER_BUILTIN(F_LayerGetVisible);
LAYER_BUILTIN(F_LayerGetDepth);
LAYER_BUILTIN(F_LayerGetShader);
LAYER_BUILTIN(F_LayerGetScriptBegin);
LAYER_BUILTIN(F_LayerGetScriptEnd);
LAYER_BUILTIN(F_LayerX);
LAYER_BUILTIN(F_LayerY);
LAYER_BUILTIN(F_LayerHSpeed);
LAYER_BUILTIN(F_LayerVSpeed);
LAYER_BUILTIN(F_LayerSetVisible);
LAYER_BUILTIN(F_LayerShader);
LAYER_BUILTIN(F_LayerScriptBegin);
LAYER_BUILTIN(F_LayerScriptEnd);
LAYER_BUILTIN(F_LayerExists);
LAYER_BUILTIN(F_LayerGetId);
LAYER_BUILTIN(F_LayerGetName);
LAYER_BUILTIN(F_LayerForceDrawDepth);
LAYER_BUILTIN(F_LayerIsDrawDepthForced);
LAYER_BUILTIN(F_LayerGetForcedDepth);
LAYER_BUILTIN(F_LayerSetTargetRoom);
LAYER_BUILTIN(F_LayerGetTargetRoom);
LAYER_BUILTIN(F_LayerResetTargetRoom);

// Lists of ids and the elements' layers and kinds (layer_builtins_lists.cpp).
LAYER_BUILTIN(F_LayerGetIdAtDepth);
LAYER_BUILTIN(F_LayerGetAll);
LAYER_BUILTIN(F_LayerGetAllElements);
LAYER_BUILTIN(F_LayerGetElementLayer);
LAYER_BUILTIN(F_LayerGetElementType);
LAYER_BUILTIN(F_LayerInstanceGetInstance);

// Making, destroying and moving layers and elements (layer_builtins_change.cpp).
LAYER_BUILTIN(F_LayerCreate);
LAYER_BUILTIN(F_LayerDestroy);
LAYER_BUILTIN(F_LayerDestroyInstances);
LAYER_BUILTIN(F_LayerDepth);
LAYER_BUILTIN(F_LayerElementMove);

// Instances and layers (layer_builtins_instances.cpp).
LAYER_BUILTIN(F_LayerAddInstance);
LAYER_BUILTIN(F_LayerHasInstance);
LAYER_BUILTIN(F_InstanceActivateLayer);
LAYER_BUILTIN(F_InstanceDeactivateLayer);

#undef LAYER_BUILTIN

// False, after the runtime error, when argc is not wanted; the error's text
// is the given one, else "<running built-in>() - wrong number of arguments".
bool LayerArgs_Count(int32_t argc, int32_t wanted, const char* text = nullptr);
// The layer an argument names in the room: by name for a string, else by id.
CLayer* LayerArgs_Layer(CRoom* room, const RValue* args, int32_t index);
