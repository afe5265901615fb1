/*
 * Gives the layers of rooms their effect values, steps them and takes them away again.
 * FX_InitForRooms sets the script context and walks the rooms' layers; FX_SetupLayerEffect makes
 * an effect, stores it in the layer and adds the layer's id to the room's m_EffectLayerIds.
 * Stepping, broadcasting and shutdown work from that list, so a layer missing from it is passed
 * over. They copy the list and look up each id afresh, because effect code called on the way may
 * change the layers. s_initialised keeps the set-up from running twice until a shutdown or reset.
 */
#include "runner/room/room_effects.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/held_value.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_hooks.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/effects/fx_surfaces.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"

namespace {

bool s_initialised = false;

// Takes "effect_glow" and "filter_blur" but not "_effect_glow": callers add the leading underscore
// themselves once a name has passed.
bool NamedForEffect(const char* name)
{
    return name != nullptr && (std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "filter_", 7) == 0);
}

// The flag is kept as a member of the effect's host object, so an effect without a host is left
// alone.
void SetSingleLayerFlag(const RValue* effect, bool single)
{
    OVObjectBase* host = FX_GetHostObject(effect);
    if (host == nullptr) return;
    RValue flag{};
    flag.v32 = single ? 1 : 0;
    flag.kind = VALUE_INT32;
    OVObjectBase_SetMemberValue(host, "qwAffectsSingleLayerOnly", &flag, 0);
}

// The made effect becomes the layer's, and the layer one of the room's effect layers.
void Attach(CRoom* room, CLayer* layer, const RValue* effect)
{
    Layer_SetEffect(layer, effect);
    room->AddEffectLayerId(layer->id);
}

void RoomEffects_ApplyDefaultCamera(const float view[16], const float projection[16])
{
    CCamera* camera = g_CameraManager.GetDefaultCamera();
    if (camera == nullptr) return;
    camera->SetViewMatrix(view);
    camera->SetProjMatrix(projection);
    camera->Apply();
}

void RoomEffects_CameraViewPosition(float* x, float* y)
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    *x = camera != nullptr ? camera->GetViewX() : 0.0f;
    *y = camera != nullptr ? camera->GetViewY() : 0.0f;
}

}  // namespace

// Filters draw their layers with the cameras of the rooms, and layers know
// their effect values for what they are.
[[maybe_unused]] static const bool s_effectCamerasHooked =
    (g_FxHooks.applyDefaultCamera = RoomEffects_ApplyDefaultCamera,
     g_FxHooks.cameraViewPosition = RoomEffects_CameraViewPosition, g_LayerElementHooks.isEffect = FX_IsEffect,
     true);

// The flag is set before the work starts, so a nested call made while effects are being created
// returns at once.
void FX_InitForRooms()
{
    if (s_initialised) return;
    s_initialised = true;
    // Script effects' constructors run under a hidden instance of their own.
    FX_SetScriptContext(new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, false));
    for (int32_t i = 0; i < Room_Count(); ++i) {
        CRoom* room = Room_Get(i);
        if (room == nullptr) continue;
        for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next) {
            // The description of a layer named for an effect is made first:
            // "_effect_..." a script effect, anything else a filter.
            if (layer->effectInfo == nullptr && NamedForEffect(layer->name))
                FX_FindInfo((std::string("_") + layer->name).c_str());
            FX_SetupLayerEffect(room, layer);
        }
    }
}

// A described layer gets its effect from the description alone: when that has no name or FX_Create
// fails, the layer's own name is not tried.
void FX_SetupLayerEffect(CRoom* room, CLayer* layer)
{
    if (room == nullptr || layer == nullptr) return;
    HeldValue effect;
    if (const CLayerEffectInfo* info = layer->effectInfo) {
        if (info->name == nullptr || !FX_Create(info->name, effect.get())) return;
        // Keeps the new effect's object registered with the collector until its parameters and
        // flag are set.
        GCContextScope keep(effect.get()->obj);
        Attach(room, layer, effect.get());
        for (int32_t i = 0; i < info->paramCount; ++i) {
            const EffectParam& param = info->params[i];
            FX_SetParameterRaw(effect.get(), param.name, static_cast<int32_t>(param.type), param.count, param.values);
        }
        SetSingleLayerFlag(effect.get(), info->singleLayerOnly);
        return;
    }
    // Only an undefined effect value is filled in, so one already set stays. A layer called
    // "filter_blur" asks for "_filter_blur".
    if (!NamedForEffect(layer->name) || RValue_Kind(&layer->effect) != VALUE_UNDEFINED) return;
    if (!FX_Create((std::string("_") + layer->name).c_str(), effect.get())) return;
    Attach(room, layer, effect.get());
    SetSingleLayerFlag(effect.get(), false);
}

void FX_ShutdownRooms()
{
    for (int32_t i = 0; i < Room_Count(); ++i) {
        CRoom* room = Room_Get(i);
        if (room == nullptr) continue;
        const std::vector<int32_t> ids = room->m_EffectLayerIds;
        for (const int32_t id : ids) {
            CLayer* layer = Room_GetLayerById(room, id);
            if (layer == nullptr) continue;
            // Protected while it is let go, as its host's disposer may run.
            HeldValue old(&layer->effect);
            // Push and pop both test old, not the layer, whose value is undefined by the time of
            // the pop; testing the layer there would leave the push unmatched.
            if (RValue_Kind(old.get()) == VALUE_OBJECT) GCContext_Push(old.get()->obj);
            RValue none;
            RValue_InitUndefined(&none);
            Layer_SetEffect(layer, &none);
            if (RValue_Kind(old.get()) == VALUE_OBJECT) GCContext_Pop(1);
        }
        room->ClearEffectLayerIds();
    }
    FX_SetScriptContext(nullptr);
    FX_FreeTempSurfaces();
    s_initialised = false;
}

void FX_BroadcastMethod(const char* method, CRoom* room, bool visibleOnly)
{
    if (room == nullptr) room = g_RunRoom;
    if (room == nullptr) return;
    const std::vector<int32_t> ids = room->m_EffectLayerIds;
    for (const int32_t id : ids) {
        CLayer* layer = Room_GetLayerById(room, id);
        if (layer == nullptr || (visibleOnly && !layer->visible)) continue;
        FX_CallMethod(FX_GetHostObject(&layer->effect), method, 0, nullptr);
    }
}

void FX_StepAll(CRoom* room)
{
    if (room == nullptr) room = g_RunRoom;
    if (room != nullptr) {
        const int32_t frame = FX_FrameCounter();
        const std::vector<int32_t> ids = room->m_EffectLayerIds;
        for (const int32_t id : ids) {
            CLayer* layer = Room_GetLayerById(room, id);
            if (layer == nullptr) continue;
            // Taken over before the tests below, so that an invisible layer's flag is kept up to
            // date too.
            layer->effectEnabled = layer->effectToBeEnabled;
            if (!layer->visible || !layer->effectEnabled || !FX_IsEffect(&layer->effect)) continue;
            auto* effect = static_cast<EffectInstance*>(layer->effect.obj);
            if (effect->m_lastSteppedFrame == frame) continue;
            // Stamped before the call, so neither a second layer sharing the effect nor a nested
            // FX_StepAll in the same frame steps it again. In frame 10 the first layer stores 10,
            // and the next one finds 10 and moves on.
            effect->m_lastSteppedFrame = frame;
            // Held: the step may let the layer go.
            HeldValue held(&layer->effect);
            FX_CallMethod(effect->m_pHost, "step", 0, nullptr);
        }
    }
    // Reached even when there is no room, so the temporary surfaces go on ageing.
    FX_AgeTempSurfaces();
}

bool FX_RoomsInitialised() { return s_initialised; }

// Clears only the flag: effects, id lists and the script context stay, and the next
// FX_InitForRooms goes through the rooms again.
void FX_RoomsReset() { s_initialised = false; }
