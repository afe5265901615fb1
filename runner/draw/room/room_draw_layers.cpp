// The passes of the draw event over the room's layers, and the layer walk
// that draws each visible layer's elements by kind. Both walk the layer list
// from its last layer (the largest depth) to its first, so that what lies
// deeper is drawn first.
#include "runner/draw/room/room_draw_layers.h"

#include "runner/core/error/error_context.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/held_value.h"
#include "runner/draw/room/room_draw_frame.h"
#include "runner/draw/sprite/sprite_draw_builtins.h"
#include "runner/draw/sprite/sprite_instance_run.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/shader/shader.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_trail.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/layer/layer_walk.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/script/argument_getters.h"
#include "runner/script/script.h"
#include "runner/window_base/window_record.h"

CInstance* g_pDrawingInstance = nullptr;

namespace {

constexpr int32_t kLayerWalkDrawEvent = 8;
// Destroyed, deactivated or pending destruction must all be clear, and visible set.
constexpr uint32_t kLayerWalkLiveVisibleMask = 0x100013u;

// The instances of the last drawing of the layers, in the order met.
InstanceTrail s_drawTrail;

// event_object names the layer, event_type and event_number the pass, for
// the length of a layer hook.
class LayerHookScope {
public:
    LayerHookScope(int32_t layerId, int32_t type, int32_t subtype) : m_saved(g_CurrentEvent)
    {
        g_CurrentEvent.object = layerId;
        g_CurrentEvent.type = type;
        g_CurrentEvent.subtype = subtype;
    }
    ~LayerHookScope() { g_CurrentEvent = m_saved; }
    LayerHookScope(const LayerHookScope&) = delete;
    LayerHookScope& operator=(const LayerHookScope&) = delete;

private:
    CurrentEventState m_saved;
};

bool LayerWalk_HasEffect(const CLayer* layer) { return layer->effectEnabled && LayerEffect_IsEffect(&layer->effect); }

// A method is called as it is; anything else is a script index or
// reference, -1 for none (the setters let nothing else in).
bool LayerWalk_HasScript(const RValue* script)
{
    if (RValue_Kind(script) == VALUE_OBJECT) return script->obj != nullptr;
    if (RValue_Kind(script) == VALUE_UNDEFINED) return false;
    return Arg_GetInt32(script, 0) >= 0;
}

// Whether the layer's hooks can run game code: a script or an effect.
bool LayerWalk_HasHooks(const CLayer* layer)
{
    return LayerWalk_HasEffect(layer) || LayerWalk_HasScript(&layer->beginScript) ||
           LayerWalk_HasScript(&layer->endScript);
}

bool LayerWalk_LiveAndVisible(const CInstance* instance)
{
    return (instance->m_Instflags & kLayerWalkLiveVisibleMask) == INSTANCE_VISIBLE;
}

bool LayerWalk_HasEvent(const CInstance* instance, int32_t type, int32_t subtype)
{
    return instance->m_pObject != nullptr && Object_HasEvent(instance->m_pObject, type, subtype);
}

// Whether the room draws the instance with its own sprite the full way
// (Sprite_DrawForInstance): live and visible, not left to a sequence, and
// without a Draw event or the simple drawing.
bool LayerWalk_DrawsOwnSprite(const CInstance* instance)
{
    constexpr uint32_t kBySequence = INSTANCE_SEQUENCE_CONTROLLED | INSTANCE_DRAWN_BY_SEQUENCE;
    return LayerWalk_LiveAndVisible(instance) && (instance->m_Instflags & kBySequence) != kBySequence &&
           (instance->m_Instflags & INSTANCE_SIMPLE_DRAWING) == 0 && instance->m_pObject != nullptr &&
           (instance->m_pObject->m_eventBits & OBJECT_EVENT_DRAW) == 0;
}

void LayerWalk_SetDepth(const CLayer* layer)
{
    // The forced depth is taken as given; a layer's own depth is clamped.
    if (g_LayerForceDrawDepth)
        g_GR_Depth = g_LayerForcedDepth;
    else
        Draw_SetDepth(static_cast<float>(layer->depth));
}

// Whether a layer's begin and end scripts run: always (the pre-draw pass and
// the layer walk), once some layer was given a script (the layer-script
// instance exists; the event passes), or never (a pass's one instance).
enum class LayerScripts { Always, OnceGiven, Never };

// What a layer's opening hooks started, for its closing to end whatever game
// code did to the layer in between: the shader, the scripts, and the effect
// that had "layer_begin" (held, and kept from the collector, until its
// "layer_end"; a layer_set_fx or layer_clear_fx in between changes neither).
struct LayerOpening {
    int32_t layerId = -1;
    bool shader = false;
    bool scripts = false;
    bool effect = false;
    RValue effectValue;

    LayerOpening() { RValue_InitUndefined(&effectValue); }
    ~LayerOpening()
    {
        if (effect) GCContext_Pop(1);
        RValue_Release(&effectValue);
    }
    LayerOpening(const LayerOpening&) = delete;
    LayerOpening& operator=(const LayerOpening&) = delete;
};

// The layer's opening hooks: its effect, shader and begin script. Each may
// run game code that destroys the layer; what follows then is skipped.
void LayerWalk_Open(const LayerWalk& walk, CLayer* layer, int32_t type, int32_t subtype, LayerScripts scripts,
                    LayerOpening* opening)
{
    opening->layerId = layer->id;
    if (LayerWalk_HasEffect(layer)) {
        opening->effect = true;
        RValue_CopyConstruct(&opening->effectValue, &layer->effect);
        GCContext_Push(opening->effectValue.obj);
        Layer_CallEffectMethod(opening->layerId, &opening->effectValue, "layer_begin", type, subtype);
        if (!walk.LayerLives()) return;
    }
    opening->shader = layer->shaderID != -1;
    if (opening->shader) Layer_SetShader(layer->shaderID);
    opening->scripts =
        scripts == LayerScripts::Always || (scripts == LayerScripts::OnceGiven && Layer_GetScriptInstance() != nullptr);
    if (opening->scripts) Layer_RunScript(opening->layerId, &layer->beginScript, type, subtype);
}

// The closing hooks of what the opening started; a destroyed layer has no
// end script left to run.
void LayerWalk_Close(const LayerWalk& walk, CLayer* layer, const LayerOpening& opening, int32_t type, int32_t subtype)
{
    if (opening.scripts && walk.LayerLives()) Layer_RunScript(opening.layerId, &layer->endScript, type, subtype);
    if (opening.shader) Layer_ResetShader();
    if (opening.effect) Layer_CallEffectMethod(opening.layerId, &opening.effectValue, "layer_end", type, subtype);
}

// The event for the layer's active instances, from the head of its element
// list: instance elements come first, active ones before deactivated ones,
// so the walk stops at the first element that is no instance or whose
// instance is deactivated. With a clear asked for, the window is cleared
// before the first instance that runs the event, once a pass.
void LayerWalk_Instances(LayerWalk& walk, int32_t type, int32_t subtype, bool* clear, bool* cleared)
{
    for (CLayerElementBase* element = walk.FirstElement(); element != nullptr; element = walk.NextElement()) {
        if (element->type != LAYER_ELEMENT_INSTANCE) return;
        CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance == nullptr) continue;
        if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) return;
        if (!LayerWalk_LiveAndVisible(instance) || !LayerWalk_HasEvent(instance, type, subtype)) continue;
        if (clear != nullptr && *clear) {
            *clear = false;
            *cleared = true;
            Graphics::Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, 1);
        }
        PerformEvent(instance, instance, instance->i_objectindex, type, subtype);
    }
}

// Whether any object has the event at all (with code or without, as
// LayerWalk_HasEvent asks of each instance's object): a walk of the layers'
// instances finds none to run when none has. The objects are far fewer than
// the instances a pass would otherwise visit.
bool LayerWalk_AnyObjectHasEvent(int32_t type, int32_t subtype)
{
    struct Query {
        int32_t type, subtype;
        bool found;
    } query{type, subtype, false};
    Object_ForEach(
        [](CObjectDef* object, void* context) {
            auto* q = static_cast<Query*>(context);
            if (!q->found && Object_HasEvent(object, q->type, q->subtype)) q->found = true;
        },
        &query);
    return query.found;
}

// The one live instance when exactly one object has the event and its list
// holds only that instance; null otherwise. *nobody is set when no object
// with the event has a live first instance.
CInstance* LayerWalk_SoleInstance(int32_t type, int32_t subtype, bool* nobody)
{
    int32_t count = 0;
    const int32_t* objects = Object_GetEventList(type, subtype, &count);
    CInstance* sole = nullptr;
    bool anyLive = false;
    for (int32_t i = 0; i < count; ++i) {
        const CObjectDef* object = Object_Get(objects[i]);
        if (object == nullptr || object->m_ownInstances.head == nullptr) continue;
        CInstance* first = object->m_ownInstances.head->element;
        if (first == nullptr || Instance_IsDead(first)) continue;
        anyLive = true;
        if (count == 1 && object->m_ownInstances.count == 1) sole = first;
    }
    *nobody = !anyLive;
    return sole;
}

// The short road of a pass with one instance to run: only its layer's hooks.
void LayerWalk_Sole(CRoom* room, CInstance* sole, int32_t type, int32_t subtype)
{
    LayerWalk walk(Room_GetLayerById(room, sole->m_layerId));
    CLayer* layer = walk.NextLayer();
    if (layer == nullptr || !layer->visible) return;
    LayerOpening opening;
    LayerWalk_Open(walk, layer, type, subtype, LayerScripts::Never, &opening);
    if (walk.LayerLives() && LayerWalk_LiveAndVisible(sole) && LayerWalk_HasEvent(sole, type, subtype)) {
        LayerWalk_SetDepth(layer);
        PerformEvent(sole, sole, sole->i_objectindex, type, subtype);
    }
    LayerWalk_Close(walk, layer, opening, type, subtype);
}

bool LayerWalk_Pass(const float rect[4], int32_t type, int32_t subtype, bool preDraw, bool clear)
{
    for (int i = 0; i < 4; ++i) g_RoomDraw.extents[i] = rect[i];
    CRoom* room = g_RunRoom;
    if (room == nullptr) return false;
    bool cleared = false;
    bool* clearFlag = preDraw ? &clear : nullptr;
    if (!preDraw && Layer_GetScriptInstance() == nullptr) {
        bool nobody = false;
        CInstance* sole = LayerWalk_SoleInstance(type, subtype, &nobody);
        if (nobody) return false;
        if (sole != nullptr) {
            LayerWalk_Sole(room, sole, type, subtype);
            return false;
        }
    }
    // The layers' hooks run whether or not any instance has the event. A
    // hook's script may change what the instances are, so the question is
    // asked again after any layer script or effect ran.
    bool anyObject = LayerWalk_AnyObjectHasEvent(type, subtype);
    bool hooksRan = false;
    const LayerScripts scripts = preDraw ? LayerScripts::Always : LayerScripts::OnceGiven;
    LayerWalk walk(room->m_Layers.last);
    while (CLayer* layer = walk.NextLayer()) {
        if (!layer->visible) continue;
        const bool hooks = LayerWalk_HasHooks(layer);
        LayerOpening opening;
        LayerWalk_Open(walk, layer, type, subtype, scripts, &opening);
        if (hooksRan || hooks) anyObject = LayerWalk_AnyObjectHasEvent(type, subtype);
        hooksRan = hooks;
        if (walk.LayerLives()) {
            if (!preDraw) LayerWalk_SetDepth(layer);
            if (anyObject) LayerWalk_Instances(walk, type, subtype, clearFlag, &cleared);
        }
        LayerWalk_Close(walk, layer, opening, type, subtype);
    }
    return cleared;
}

}  // namespace

void LayerDraw_Instance(CInstance* instance)
{
    constexpr uint32_t kBySequence = INSTANCE_SEQUENCE_CONTROLLED | INSTANCE_DRAWN_BY_SEQUENCE;
    if (instance == nullptr || !LayerWalk_LiveAndVisible(instance)) return;
    if ((instance->m_Instflags & kBySequence) == kBySequence) return;
    LayerDraw_InstanceItself(instance);
}

void LayerDraw_InstanceItself(CInstance* instance)
{
    if (instance->m_pObject == nullptr) return;
    if ((instance->m_pObject->m_eventBits & OBJECT_EVENT_DRAW) != 0) {
        CInstance* const outer = g_pDrawingInstance;
        g_pDrawingInstance = instance;
        PerformEvent(instance, instance, instance->i_objectindex, kLayerWalkDrawEvent, 0);
        g_pDrawingInstance = outer;
        return;
    }
    Instance_DrawSprite(instance);
}

void Layer_RunScript(int32_t layerId, const RValue* value, int32_t type, int32_t subtype)
{
    if (!LayerWalk_HasScript(value)) return;
    // A copy: the script may destroy the layer that holds the value.
    HeldValue held(value);
    const RValue* script = held.get();
    LayerHookScope scope(layerId, type, subtype);
    RValue result;
    RValue_InitUndefined(&result);
    if (RValue_Kind(script) == VALUE_OBJECT) {
        Method_CallValue(g_CameraManager.ScriptRunner(), &result, script, 0, nullptr);
    } else {
        if (const CLayer* layer = Room_GetLayerById(g_RunRoom, layerId)) Layer_EnsureScriptInstance(layer);
        if (CInstance* self = Layer_GetScriptInstance()) {
            self->m_Instflags |= INSTANCE_ON_LAYER;
            self->m_layerId = layerId;
            Script_Execute(Arg_GetInt32(script, 0), self, self, 0, &result, nullptr);
            self->m_Instflags &= ~static_cast<uint32_t>(INSTANCE_ON_LAYER);
            self->m_layerId = -1;
        }
    }
    RValue_Release(&result);
}

// The methods are the effect's host's (a filter host, or a script effect's struct).
void Layer_CallEffectMethod(int32_t layerId, const RValue* effect, const char* method, int32_t type, int32_t subtype)
{
    OVObjectBase* host = FX_GetHostObject(effect);
    if (host == nullptr) return;
    RValue function;
    RValue_InitUndefined(&function);
    if (!Object_FindMethodMember(host, method, &function)) return;
    LayerHookScope scope(layerId, type, subtype);
    RValue argument;
    RValue_InitReal(&argument, layerId);
    RValue result;
    RValue_InitUndefined(&result);
    Method_CallValue(host, &result, &function, 1, &argument);
    RValue_Release(&result);
    RValue_Release(&function);
}

void Layer_SetShader(int32_t shader)
{
    if (shader == -1) return;
    ShaderRecord* record = Shader_Get(shader);
    if (record == nullptr) return;
    Graphics::Flush();
    Shader_SetPending(record);
    if (g_ShaderChanged) Shader_Apply();
}

void Layer_ResetShader()
{
    Graphics::Flush();
    Shader_SetPending(static_cast<ShaderRecord*>(nullptr));
    if (g_ShaderChanged) Shader_Apply();
}

void Room_PerformDrawEvent(const float rect[4], int32_t type, int32_t subtype)
{
    LayerWalk_Pass(rect, type, subtype, false, false);
}

bool Room_PerformPreDrawEvent(const float rect[4], int32_t type, int32_t subtype, bool clear)
{
    return LayerWalk_Pass(rect, type, subtype, true, clear);
}

void Room_DrawLayers(const float rect[4])
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    s_drawTrail.Begin();
    LayerWalk walk(room->m_Layers.last);
    while (CLayer* layer = walk.NextLayer()) {
        if (!layer->visible) continue;
        LayerWalk_SetDepth(layer);
        LayerOpening opening;
        LayerWalk_Open(walk, layer, kLayerWalkDrawEvent, 0, LayerScripts::Always, &opening);
        SpriteInstanceRun run;
        for (CLayerElementBase* element = walk.FirstElement(); element != nullptr; element = walk.NextElement()) {
            if (element->type != LAYER_ELEMENT_INSTANCE) {
                run.Forget();
                LayerDraw_Element(rect, layer, element);
                continue;
            }
            CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
            if (instance == nullptr) continue;
            s_drawTrail.Visit(instance);
            if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) break;
            if (LayerWalk_DrawsOwnSprite(instance) && run.Draw(instance)) continue;
            run.Forget();
            LayerDraw_Instance(instance);
        }
        LayerWalk_Close(walk, layer, opening, kLayerWalkDrawEvent, 0);
    }
    s_drawTrail.End();
    Graphics::Flush();
}

void LayerDraw_ClearTrail() { s_drawTrail.Clear(); }
