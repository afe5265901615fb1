// The layer_*_fx built-ins. A layer argument is a name (the first layer of
// that name, in any letter case) or an id in the target room; a layer that
// does not exist makes the call do nothing. A layer with an effect is one of
// its room's effect layers, which the effects' steps and room events reach.
#include "runner/room/layer/layer_fx_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/held_value.h"
#include "runner/gfx/effects/fx_builtins.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

namespace {

CLayer* LayerFx_Layer(const RValue* args, CRoom** roomOut = nullptr)
{
    CRoom* room = Layer_GetTargetRoom();
    if (roomOut != nullptr) *roomOut = room;
    return LayerArgs_Layer(room, args, 0);
}

}  // namespace

#define LAYER_FX_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

// The value is checked before the layer is looked up.
LAYER_FX_BUILTIN(F_LayerSetFx)
{
    RValue_AssignReal(&result, -1.0);
    if (!FxArgs_Count(argc, 2)) return;
    if (!FX_IsEffect(&args[1])) {
        Error_Show("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    CRoom* room = nullptr;
    CLayer* layer = LayerFx_Layer(args, &room);
    if (layer == nullptr) return;
    Layer_SetEffect(layer, &args[1]);
    room->AddEffectLayerId(layer->id);
}

LAYER_FX_BUILTIN(F_LayerGetFx)
{
    RValue_AssignReal(&result, -1.0);
    if (!FxArgs_Count(argc, 1)) return;
    const CLayer* layer = LayerFx_Layer(args);
    if (layer == nullptr || !FX_IsEffect(&layer->effect)) return;
    RValue_Assign(&result, &layer->effect);
}

// The old effect is protected while it is let go: its host's disposer may run.
LAYER_FX_BUILTIN(F_LayerClearFx)
{
    RValue_AssignReal(&result, -1.0);
    if (!FxArgs_Count(argc, 1)) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerFx_Layer(args, &room);
    if (layer == nullptr) return;
    HeldValue old(&layer->effect);
    const bool object = RValue_Kind(old.get()) == VALUE_OBJECT && old.get()->obj != nullptr;
    if (object) GCContext_Push(old.get()->obj);
    RValue none;
    RValue_InitUndefined(&none);
    Layer_SetEffect(layer, &none);
    if (object) GCContext_Pop(1);
    room->RemoveEffectLayerId(layer->id);
}

// Takes effect from the next step; layer_fx_is_enabled answers at once.
LAYER_FX_BUILTIN(F_LayerEnableFx)
{
    RValue_AssignReal(&result, -1.0);
    if (!FxArgs_Count(argc, 2)) return;
    if (CLayer* layer = LayerFx_Layer(args)) layer->effectToBeEnabled = Arg_GetBool(args, 1);
}

LAYER_FX_BUILTIN(F_LayerFxIsEnabled)
{
    RValue_AssignReal(&result, 1.0);
    if (!FxArgs_Count(argc, 1)) return;
    if (const CLayer* layer = LayerFx_Layer(args)) RValue_AssignReal(&result, layer->effectToBeEnabled ? 1.0 : 0.0);
}

#undef LAYER_FX_BUILTIN
